/*
 * Checks the smoothing of block start times as plain arithmetic, with no server or stream: an
 * estimate and the previous block's start and length go in, the time to use comes out.
 */
#include "platform/PulseRecordStream.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(PulseRecordStreamHostTime, KeepsContiguousFramesContiguousAndWorksOffLastingDifferences)
{
    constexpr std::uint64_t previous = 10'000'000'000;
    // 480 frames at 48 kHz end 10 ms after the previous block began; 0.5 % of them is 50 us.
    constexpr std::uint64_t end = previous + 10'000'000;
    constexpr std::uint64_t step = 50'000;
    struct Case {
        const char* name;
        std::uint64_t estimate;
        std::uint64_t previous;
        std::int64_t previousFrames;
        std::uint64_t expected;
    };
    // An offset within one step passes unchanged, so 20 us late stays 20 us late. A larger one is
    // cut to a step: 40 ms late gives end + 50 us. A gap of 1.5 s is taken as it is. Time still
    // never runs back: 1.5 s before the previous block gives previous + 1.
    const Case cases[] = {
        {"no timing from the server", 0, previous, 480, 0},
        {"first block", 123, 0, 0, 123},
        {"on time", end, previous, 480, end},
        {"a little late", end + 20'000, previous, 480, end + 20'000},
        {"jitter late", end + 40'000'000, previous, 480, end + step},
        {"jitter early", end - 40'000'000, previous, 480, end - step},
        {"before the previous block", previous - 5'000'000, previous, 480, end - step},
        {"frames lost unreported", end + 1'500'000'000, previous, 480, end + 1'500'000'000},
        {"far before the previous block", previous - 1'500'000'000, previous, 480, previous + 1},
        {"an empty previous block", previous, previous, 0, previous + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PulseRecordStream::smoothedHostTime(c.estimate, c.previous, c.previousFrames, 48000), c.expected);
    }
}

} // namespace
} // namespace keldra
