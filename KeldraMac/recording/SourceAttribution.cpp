/*
 * Decides for each unit of a transcript whether the microphone or the system audio was speaking,
 * from two byte arrays that hold one level per 50 ms frame. attribute() derives an activity
 * threshold per source, gives each frame one owner, and lets a unit take the speaker that owns at
 * least 60% of its frames. Units without a clear owner stay unset, then fillGaps and
 * smoothShortRuns settle some of them from their neighbours. Speakers and units are matched by
 * index, so both must keep the same length and order. The functions hold no state between calls.
 */
#include "recording/SourceAttribution.h"

#include <algorithm>
#include <limits>

namespace keldra::SourceAttribution {

namespace {

constexpr std::int64_t frameMs = 50;
constexpr unsigned char loudestQuietByte = 180;
// 600 frames of 50 ms are the 30 seconds the noise floor is taken from.
constexpr std::int64_t floorWindowFrames = 600;
constexpr double shareToDecide = 0.6;
constexpr std::int64_t shortRunMs = 400;
constexpr double leakMarginDb = 14;

bool hasLevel(unsigned char byte)
{
    // Bytes above 180 mean "no level" and are left out of both the floor and the activity test.
    // The quietest level that counts is therefore -90 dB.
    return byte <= loudestQuietByte;
}

double levelOf(unsigned char byte)
{
    // Each step is half a decibel below full scale: 0 is 0 dB, 120 is -60 dB. A larger byte is a
    // quieter frame.
    return -static_cast<double>(byte) / 2;
}

// The level a frame must exceed to count as active: 10 dB over the source's noise floor (the 10th
// percentile of the 30 s ending at the index), or -60 dB over a floor below -70 dB. None when
// those frames carry no level.
std::optional<double> activityThreshold(const unsigned char* bytes, std::int64_t count, std::int64_t index)
{
    // Needs a count of at least 1, since clamp is undefined when its upper bound is below the
    // lower one. Both callers turn away empty input first.
    index = std::clamp<std::int64_t>(index, 0, count - 1);
    std::vector<double> levels;
    levels.reserve(floorWindowFrames);
    for (std::int64_t j = std::max<std::int64_t>(index - (floorWindowFrames - 1), 0); j <= index; ++j) {
        if (hasLevel(bytes[j]))
            levels.push_back(levelOf(bytes[j]));
    }
    if (levels.empty())
        return std::nullopt;
    std::sort(levels.begin(), levels.end());
    const std::size_t n = levels.size();
    // With 600 levels this picks index 59 of the sorted list; with ten or fewer it picks the
    // lowest.
    const double floor = levels[std::min(n - 1, (n - 1) / 10)];
    // A floor of -50 gives -40, and one of -75 gives -60. The two rules meet at -70, so the
    // threshold is never below -60 dB and faint noise in a silent source does not count as
    // activity.
    return floor < -70 ? -60 : floor + 10;
}

bool isActive(unsigned char byte, const std::optional<double>& threshold)
{
    return threshold && hasLevel(byte) && levelOf(byte) > *threshold;
}

const unsigned char* data(const QByteArray& bytes)
{
    // Plain char may be signed, so without the cast a byte over 127 could read as negative and
    // pass for a loud level.
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// Per frame: 1 when the microphone owns it, 2 when it is the system's alone, 0 otherwise.
enum : unsigned char { silentFrame = 0, micFrame = 1, sysFrame = 2 };

std::optional<SourceSpeaker> speakerOf(const Unit& unit, const std::vector<unsigned char>& owners,
                                       std::int64_t firstFrame)
{
    const std::int64_t first = unit.startMs / frameMs - firstFrame;
    // The end is rounded up so that a partly covered frame counts: 120 to 260 ms covers frames 2
    // to 5. A unit of no length still gets one frame, which keeps n below from being zero.
    const std::int64_t last = std::max(first, (unit.endMs + frameMs - 1) / frameMs - 1 - firstFrame);
    const auto count = static_cast<std::int64_t>(owners.size());
    std::int64_t m = 0;
    std::int64_t s = 0;
    for (std::int64_t j = std::max<std::int64_t>(first, 0); j <= std::min(last, count - 1); ++j) {
        const unsigned char owner = owners[static_cast<std::size_t>(j)];
        m += owner == micFrame;
        s += owner == sysFrame;
    }
    // Frames of the unit that lie outside the data still count here, so a unit only partly covered
    // needs more evidence. With 4 frames, 3 of the microphone give 0.75 and decide; 2 give 0.5 and
    // do not.
    const auto n = static_cast<double>(last - first + 1);
    if (static_cast<double>(m) / n >= shareToDecide)
        return SourceSpeaker::mic;
    if (static_cast<double>(s) / n >= shareToDecide)
        return SourceSpeaker::sys;
    return std::nullopt;
}

std::int64_t runDuration(const std::vector<Unit>& units, std::pair<std::size_t, std::size_t> run)
{
    // A run is half-open, so its last unit is second - 1. The time spans from first start to last
    // end, pauses between units included.
    return units[run.second - 1].endMs - units[run.first].startMs;
}

bool isEligible(const std::vector<Unit>& units, std::pair<std::size_t, std::size_t> run)
{
    const bool single = run.second - run.first == 1;
    // A run may be smoothed away when it lasts under 400 ms, or when it is a single unit that is
    // not a segment, however long that unit is.
    return runDuration(units, run) < shortRunMs || (single && !units[run.first].isSegment);
}

} // namespace

std::vector<bool> activeFrames(const QByteArray& bytes, std::int64_t index)
{
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (count == 0)
        return {};
    // The threshold comes from the 30 seconds ending at index, but is then applied to every frame
    // of the array.
    const std::optional<double> threshold = activityThreshold(data(bytes), count, index);
    std::vector<bool> active(static_cast<std::size_t>(count));
    for (std::int64_t j = 0; j < count; ++j)
        active[static_cast<std::size_t>(j)] = isActive(data(bytes)[j], threshold);
    return active;
}

Speakers attribute(const std::vector<Unit>& units, const QByteArray& mic, const QByteArray& sys,
                   std::int64_t firstFrame, bool headphones)
{
    Speakers speakers(units.size());
    // A system track made up of nothing but 255 was not captured. There is then nothing to compare
    // with, and all speakers stay unset.
    const bool sysCaptured = std::any_of(sys.begin(), sys.end(), [](char b) { return static_cast<unsigned char>(b) != 255; });
    if (units.empty() || mic.size() != sys.size() || mic.isEmpty() || !sysCaptured)
        return speakers;
    const auto count = static_cast<std::int64_t>(mic.size());
    const unsigned char* micBytes = data(mic);
    const unsigned char* sysBytes = data(sys);
    // Using the last index bases the floor on the latest 30 seconds, and that one threshold judges
    // the whole array.
    const std::optional<double> micThreshold = activityThreshold(micBytes, count, count - 1);
    const std::optional<double> sysThreshold = activityThreshold(sysBytes, count, count - 1);
    // One pass decides every frame's owner; a frame both sources sound in belongs to the microphone
    // unless the microphone is much the quieter (the system audio leaking into it).
    std::vector<unsigned char> owners(static_cast<std::size_t>(count));
    bool anySys = false;
    for (std::int64_t j = 0; j < count; ++j) {
        const bool sysActive = isActive(sysBytes[j], sysThreshold);
        anySys = anySys || sysActive;
        // With the system at -30 dB, a microphone at -40 keeps the frame because it is above -44;
        // at -45 the frame goes to the system. With headphones the comparison is skipped and an
        // active microphone owns the frame.
        const bool micOwned = isActive(micBytes[j], micThreshold)
            && (headphones || !sysActive || levelOf(micBytes[j]) > levelOf(sysBytes[j]) - leakMarginDb);
        owners[static_cast<std::size_t>(j)] = micOwned ? micFrame : sysActive ? sysFrame : silentFrame;
    }
    // If the system never sounds, the result stays unset instead of naming the microphone for
    // every unit.
    if (!anySys)
        return speakers;
    for (std::size_t i = 0; i < units.size(); ++i)
        speakers[i] = speakerOf(units[i], owners, firstFrame);
    // Gaps are filled before smoothing because smoothing compares directly adjoining runs, and an
    // unset unit between them would stop it.
    fillGaps(speakers);
    smoothShortRuns(speakers, units);
    fillGaps(speakers);
    return speakers;
}

void fillGaps(Speakers& speakers)
{
    // Decisions read this copy, so a value filled in here does not serve as evidence for the next
    // gap. mic, none, none, mic is filled throughout; mic, none, sys stays open, as do gaps at
    // either end.
    const Speakers before = speakers;
    std::optional<SourceSpeaker> previous;
    // The nearest present entry after each index, read right to left once.
    Speakers next(before.size());
    std::optional<SourceSpeaker> following;
    for (std::size_t i = before.size(); i-- > 0;) {
        // Stored before the entry itself is looked at, so next[i] refers strictly to what comes
        // after i.
        next[i] = following;
        if (before[i])
            following = before[i];
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i]) {
            previous = before[i];
            continue;
        }
        if (previous && next[i] && *previous == *next[i])
            speakers[i] = previous;
    }
}

std::vector<std::pair<std::size_t, std::size_t>> runs(const Speakers& speakers)
{
    std::vector<std::pair<std::size_t, std::size_t>> result;
    std::size_t start = 0;
    // Goes one past the end so that the last run is closed too; the size test comes first and
    // keeps the index in range. Unset entries form runs as well: mic, mic, none, sys gives (0,2),
    // (2,3), (3,4). Empty input gives no runs.
    for (std::size_t i = 1; i <= speakers.size(); ++i) {
        if (i == speakers.size() || speakers[i] != speakers[start]) {
            result.emplace_back(start, i);
            start = i;
        }
    }
    return result;
}

void smoothShortRuns(Speakers& speakers, const std::vector<Unit>& units)
{
    // Each pass flips one run and merges it with both neighbours, leaving two runs fewer, so the
    // work is done before this bound is reached. The runs are rebuilt each time because their
    // positions change.
    for (std::size_t pass = 0; pass <= units.size(); ++pass) {
        const auto all = runs(speakers);
        if (all.size() < 3)
            return;
        std::optional<std::size_t> winner;
        std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
        // The first and last runs are skipped, as they have a neighbour on one side only.
        for (std::size_t r = 1; r + 1 < all.size(); ++r) {
            const auto& value = speakers[all[r].first];
            const auto& before = speakers[all[r - 1].first];
            const auto& after = speakers[all[r + 1].first];
            // A run is a candidate only when it has a speaker and both neighbours agree on the
            // other one.
            if (!value || !before || *before == *value || after != before || !isEligible(units, all[r]))
                continue;
            const std::int64_t duration = runDuration(units, all[r]);
            // The shortest goes first, and the earlier one on a tie, because a flip changes what
            // is left. In mic 2000 ms, sys 200, mic 300, sys 3000 the 200 ms run turns to mic, and
            // the 300 ms run then belongs to a long microphone run and survives.
            if (duration < shortest) {
                shortest = duration;
                winner = r;
            }
        }
        if (!winner)
            return;
        const auto neighbour = speakers[all[*winner - 1].first];
        for (std::size_t i = all[*winner].first; i < all[*winner].second; ++i)
            speakers[i] = neighbour;
    }
}

} // namespace keldra::SourceAttribution
