#include "recording/SourceAttribution.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using namespace SourceAttribution;
constexpr auto mic = SourceSpeaker::mic;
constexpr auto sys = SourceSpeaker::sys;
constexpr std::nullopt_t none = std::nullopt;

// Frames of one source: `count` bytes of level -db/2 ... as bytes (byte = 2 × dB below full scale).
QByteArray frames(int count, unsigned char byte)
{
    return QByteArray(count, static_cast<char>(byte));
}

// 100 quiet frames (-80 dB, so the threshold is -60 dB) with the stretch [from, to) set to byte.
QByteArray quietWith(int from, int to, unsigned char byte)
{
    QByteArray bytes = frames(100, 160);
    for (int i = from; i < to; ++i)
        bytes[i] = static_cast<char>(byte);
    return bytes;
}

// One window over the first `ms` of the frames.
Speakers attributeWhole(const QByteArray& micBytes, const QByteArray& sysBytes, bool headphones = false,
                        std::int64_t ms = 5000)
{
    return attribute({{0, ms, true}}, micBytes, sysBytes, 0, headphones);
}

TEST(SourceAttributionTest, NothingIsToldWithoutUsableSystemAudio)
{
    const QByteArray talking = quietWith(0, 100, 40);
    EXPECT_EQ(attributeWhole(talking, frames(100, 255)), Speakers{none}) << "system audio never captured";
    EXPECT_EQ(attributeWhole(talking, frames(100, 160)), Speakers{none}) << "system audio never above its floor";
    EXPECT_EQ(attributeWhole(talking, frames(99, 40)), Speakers{none}) << "lengths differ";
    EXPECT_EQ(attribute({}, talking, talking, 0, false), Speakers{});
}

TEST(SourceAttributionTest, FramesWhereBothSoundGoToTheLouderOrToTheHeadset)
{
    // Both active over the window's 80 frames, quiet after it; the system at -20 dB (byte 40).
    struct Case {
        const char* name;
        unsigned char micByte;
        bool headphones;
        std::optional<SourceSpeaker> expected;
    };
    const std::vector<Case> cases = {
        {"mic -40 dB is the system leaking in", 80, false, sys},
        {"mic -30 dB is the user", 60, false, mic},
        {"with a headset the mic always speaks", 80, true, mic},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attributeWhole(quietWith(0, 80, c.micByte), quietWith(0, 80, 40), c.headphones, 4000),
                  Speakers{c.expected})
            << c.name;
    }
}

TEST(SourceAttributionTest, AWindowNeedsSixtyPercentOfItsFrames)
{
    // The system is loud on the last frames only, so that it has a level at all.
    const QByteArray sixtyMic = quietWith(0, 60, 40);
    const QByteArray fortySys = quietWith(60, 100, 40);
    EXPECT_EQ(attributeWhole(sixtyMic, fortySys), Speakers{mic});
    const QByteArray fiftyNineMic = quietWith(0, 59, 40);
    const QByteArray fortyOneSys = quietWith(59, 100, 40);
    EXPECT_EQ(attributeWhole(fiftyNineMic, fortyOneSys), Speakers{none});
    // Outside the lists, and a window that ends before it starts.
    EXPECT_EQ(attribute({{10'000, 12'000, true}}, sixtyMic, fortySys, 0, false), Speakers{none});
    EXPECT_EQ(attribute({{100, 0, true}}, sixtyMic, fortySys, 0, false), Speakers{mic});
}

TEST(SourceAttributionTest, NoiseFloorSetsTheThreshold)
{
    // Floor -80 dB: threshold -60 dB, so -59 dB counts and -60 dB does not.
    QByteArray low = frames(100, 160);
    low[0] = static_cast<char>(118);
    low[1] = static_cast<char>(120);
    const std::vector<bool> lowActive = activeFrames(low, 99);
    EXPECT_TRUE(lowActive[0]);
    EXPECT_FALSE(lowActive[1]);
    // Floor -50 dB: threshold -40 dB.
    QByteArray high = frames(100, 100);
    high[0] = static_cast<char>(78);
    high[1] = static_cast<char>(80);
    const std::vector<bool> highActive = activeFrames(high, 99);
    EXPECT_TRUE(highActive[0]);
    EXPECT_FALSE(highActive[1]);
    EXPECT_EQ(activeFrames(frames(5, 255), 2), std::vector<bool>(5, false));
}

TEST(SourceAttributionTest, GapsAndShortRunsAreSmoothed)
{
    const std::vector<std::pair<Speakers, Speakers>> gaps = {
        {{mic, none, mic}, {mic, mic, mic}},
        {{mic, none, sys}, {mic, none, sys}},
        {{none, mic, none, none, mic}, {none, mic, mic, mic, mic}},
    };
    for (auto [before, after] : gaps) {
        fillGaps(before);
        EXPECT_EQ(before, after);
    }

    const auto units = [](std::vector<std::int64_t> lengths) {
        std::vector<Unit> result;
        std::int64_t at = 0;
        for (std::int64_t length : lengths) {
            result.push_back({at, at + length, true});
            at += length;
        }
        return result;
    };
    Speakers shortMiddle{mic, sys, mic};
    smoothShortRuns(shortMiddle, units({2000, 300, 3000}));
    EXPECT_EQ(shortMiddle, (Speakers{mic, mic, mic}));
    Speakers longMiddle{mic, sys, mic};
    smoothShortRuns(longMiddle, units({2000, 400, 3000}));
    EXPECT_EQ(longMiddle, (Speakers{mic, sys, mic}));

    // Of two interruptions the shorter goes first: absorbing it leaves the other no longer between
    // equals.
    Speakers two{mic, sys, mic, sys};
    EXPECT_EQ(runs(two), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
    smoothShortRuns(two, units({1000, 350, 200, 1000}));
    EXPECT_EQ(two, (Speakers{mic, sys, sys, sys}));
    // A single word interrupts briefly whatever its length.
    Speakers word{mic, sys, mic};
    std::vector<Unit> wordUnits = units({1000, 900, 1000});
    wordUnits[1].isSegment = false;
    smoothShortRuns(word, wordUnits);
    EXPECT_EQ(word, (Speakers{mic, mic, mic}));
}

} // namespace
} // namespace keldra::test
