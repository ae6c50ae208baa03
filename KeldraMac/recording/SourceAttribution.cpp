#include "recording/SourceAttribution.h"

#include <algorithm>
#include <limits>

namespace keldra::SourceAttribution {

namespace {

constexpr std::int64_t frameMs = 50;
constexpr unsigned char loudestQuietByte = 180;
constexpr std::int64_t floorWindowFrames = 600;
constexpr double shareToDecide = 0.6;
constexpr std::int64_t shortRunMs = 400;
constexpr double leakMarginDb = 14;

bool hasLevel(unsigned char byte)
{
    return byte <= loudestQuietByte;
}

double levelOf(unsigned char byte)
{
    return -static_cast<double>(byte) / 2;
}

unsigned char byteAt(const QByteArray& bytes, std::int64_t index)
{
    return static_cast<unsigned char>(bytes[static_cast<qsizetype>(index)]);
}

std::vector<bool> micOwnedFrames(const QByteArray& mic, const QByteArray& sys, const std::vector<bool>& micActive,
                                 const std::vector<bool>& sysActive, bool headphones)
{
    std::vector<bool> owned(micActive.size());
    for (std::size_t j = 0; j < owned.size(); ++j) {
        if (!micActive[j])
            continue;
        const auto index = static_cast<std::int64_t>(j);
        owned[j] = headphones || !sysActive[j]
            || levelOf(byteAt(mic, index)) > levelOf(byteAt(sys, index)) - leakMarginDb;
    }
    return owned;
}

std::optional<SourceSpeaker> speakerOf(const Unit& unit, const std::vector<bool>& owned,
                                       const std::vector<bool>& sysActive, std::int64_t firstFrame)
{
    const std::int64_t first = unit.startMs / frameMs - firstFrame;
    const std::int64_t last = std::max(first, (unit.endMs + frameMs - 1) / frameMs - 1 - firstFrame);
    const auto count = static_cast<std::int64_t>(owned.size());
    std::int64_t m = 0;
    std::int64_t s = 0;
    for (std::int64_t j = std::max<std::int64_t>(first, 0); j <= std::min(last, count - 1); ++j) {
        const auto frame = static_cast<std::size_t>(j);
        if (owned[frame])
            ++m;
        else if (sysActive[frame])
            ++s;
    }
    const auto n = static_cast<double>(last - first + 1);
    if (static_cast<double>(m) / n >= shareToDecide)
        return SourceSpeaker::mic;
    if (static_cast<double>(s) / n >= shareToDecide)
        return SourceSpeaker::sys;
    return std::nullopt;
}

std::int64_t runDuration(const std::vector<Unit>& units, std::pair<std::size_t, std::size_t> run)
{
    return units[run.second - 1].endMs - units[run.first].startMs;
}

bool isEligible(const std::vector<Unit>& units, std::pair<std::size_t, std::size_t> run)
{
    const bool single = run.second - run.first == 1;
    return runDuration(units, run) < shortRunMs || (single && !units[run.first].isSegment);
}

} // namespace

std::vector<bool> activeFrames(const QByteArray& bytes, std::int64_t index)
{
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (count == 0)
        return {};
    index = std::clamp<std::int64_t>(index, 0, count - 1);
    std::vector<double> levels;
    levels.reserve(floorWindowFrames);
    for (std::int64_t j = std::max<std::int64_t>(index - (floorWindowFrames - 1), 0); j <= index; ++j) {
        if (hasLevel(byteAt(bytes, j)))
            levels.push_back(levelOf(byteAt(bytes, j)));
    }
    std::vector<bool> active(static_cast<std::size_t>(count));
    if (levels.empty())
        return active;
    std::sort(levels.begin(), levels.end());
    const std::size_t n = levels.size();
    const double floor = levels[std::min(n - 1, (n - 1) / 10)];
    const double threshold = floor < -70 ? -60 : floor + 10;
    for (std::int64_t j = 0; j < count; ++j) {
        const unsigned char byte = byteAt(bytes, j);
        active[static_cast<std::size_t>(j)] = hasLevel(byte) && levelOf(byte) > threshold;
    }
    return active;
}

Speakers attribute(const std::vector<Unit>& units, const QByteArray& mic, const QByteArray& sys,
                   std::int64_t firstFrame, bool headphones)
{
    Speakers speakers(units.size());
    const bool sysCaptured = std::any_of(sys.begin(), sys.end(), [](char b) { return static_cast<unsigned char>(b) != 255; });
    if (units.empty() || mic.size() != sys.size() || mic.isEmpty() || !sysCaptured)
        return speakers;
    const std::vector<bool> micActive = activeFrames(mic, mic.size() - 1);
    const std::vector<bool> sysActive = activeFrames(sys, sys.size() - 1);
    if (std::none_of(sysActive.begin(), sysActive.end(), [](bool active) { return active; }))
        return speakers;
    const std::vector<bool> owned = micOwnedFrames(mic, sys, micActive, sysActive, headphones);
    for (std::size_t i = 0; i < units.size(); ++i)
        speakers[i] = speakerOf(units[i], owned, sysActive, firstFrame);
    fillGaps(speakers);
    smoothShortRuns(speakers, units);
    fillGaps(speakers);
    return speakers;
}

void fillGaps(Speakers& speakers)
{
    const Speakers before = speakers;
    std::optional<SourceSpeaker> previous;
    // The nearest present entry after each index, read right to left once.
    Speakers next(before.size());
    std::optional<SourceSpeaker> following;
    for (std::size_t i = before.size(); i-- > 0;) {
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
    for (std::size_t pass = 0; pass <= units.size(); ++pass) {
        const auto all = runs(speakers);
        if (all.size() < 3)
            return;
        std::optional<std::size_t> winner;
        std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
        for (std::size_t r = 1; r + 1 < all.size(); ++r) {
            const auto& value = speakers[all[r].first];
            const auto& before = speakers[all[r - 1].first];
            const auto& after = speakers[all[r + 1].first];
            if (!value || !before || *before == *value || after != before || !isEligible(units, all[r]))
                continue;
            const std::int64_t duration = runDuration(units, all[r]);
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
