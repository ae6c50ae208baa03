#include "platform/PulseRecordStream.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(PulseRecordStreamHostTime, SmoothsJitterButKeepsGapsAndOrder)
{
    constexpr std::uint64_t previous = 1'000'000'000;
    // 480 frames at 48 kHz end 10 ms after the previous block began.
    constexpr std::uint64_t end = previous + 10'000'000;
    struct Case {
        const char* name;
        std::uint64_t estimate;
        std::uint64_t previous;
        std::int64_t previousFrames;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"no timing from the server", 0, previous, 480, 0},
        {"first block", 123, 0, 0, 123},
        {"a little late", end + 1'500'000, previous, 480, end},
        {"a little early", end - 1'500'000, previous, 480, end},
        {"a gap of lost frames", end + 50'000'000, previous, 480, end + 50'000'000},
        {"far early, kept", end - 5'000'000, previous, 480, end - 5'000'000},
        {"before the previous block", previous - 5'000'000, previous, 480, previous + 1},
        {"an empty previous block", previous, previous, 0, previous + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PulseRecordStream::smoothedHostTime(c.estimate, c.previous, c.previousFrames, 48000), c.expected);
    }
}

} // namespace
} // namespace keldra
