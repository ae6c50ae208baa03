#include "platform/AwayFromProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace keldra {
namespace {

cpu_set_t affinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}

int firstOf(const cpu_set_t& set)
{
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (CPU_ISSET(processor, &set))
            return processor;
    }
    return -1;
}

// Each case runs on a thread of its own, so that the test's own thread keeps its processors.
template <typename Case> void onThread(Case check)
{
    std::thread(check).join();
}

TEST(AwayFromProcessor, KeepsOffTheProcessorAndGivesTheOthersBack)
{
    const cpu_set_t before = affinity();
    if (CPU_COUNT(&before) < 2)
        GTEST_SKIP() << "needs two processors";
    onThread([&] {
        const int processor = firstOf(before);
        {
            const AwayFromProcessor away(processor);
            const cpu_set_t during = affinity();
            EXPECT_FALSE(CPU_ISSET(processor, &during));
            EXPECT_EQ(CPU_COUNT(&during), CPU_COUNT(&before) - 1);
            EXPECT_NE(sched_getcpu(), processor);
        }
        const cpu_set_t after = affinity();
        EXPECT_TRUE(CPU_EQUAL(&after, &before));
    });
}

// A thread with one processor keeps it; one that may not use the processor named, or a processor
// unknown (sched_getcpu's -1), keeps what it has.
TEST(AwayFromProcessor, LeavesAThreadWithNothingElseAsItIs)
{
    const cpu_set_t before = affinity();
    const int only = firstOf(before);
    onThread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(only, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        for (const int processor : {only, only + 1, -1}) {
            cpu_set_t others;
            EXPECT_FALSE(AwayFromProcessor::othersThan(processor, others)) << processor;
            const AwayFromProcessor away(processor);
            const cpu_set_t during = affinity();
            EXPECT_TRUE(CPU_EQUAL(&during, &one)) << processor;
        }
    });
}

} // namespace
} // namespace keldra
