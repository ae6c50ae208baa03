/*
 * Checks two small pieces of recorder state through sequences of calls: a counter that stops at
 * zero, and a record of when the last buffer and the last signal came.
 */
#include "audio/DeliveryCounter.h"
#include "audio/MicActivity.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(RecorderSharedStateTest, DeliveryCounterNeverOwesBelowZero)
{
    DeliveryCounter counter;
    counter.decrement();
    EXPECT_EQ(counter.count(), 0);
    counter.increment();
    counter.increment();
    counter.decrement();
    EXPECT_EQ(counter.count(), 1);
    counter.decrement();
    // One decrement too many: it stops at zero, so the next increment gives 1 and not 0.
    counter.decrement();
    counter.increment();
    EXPECT_EQ(counter.count(), 1) << "a late delivery must not hide the next hand-off";
}

TEST(RecorderSharedStateTest, MicActivityKeepsTheLastSignalApartFromTheLastBuffer)
{
    MicActivity activity;
    activity.reset(5);
    EXPECT_EQ(activity.read().lastBufferAt, 5);
    EXPECT_EQ(activity.read().lastSignalAt, std::nullopt);
    activity.noteBuffer(6, 0.2f);
    // A level of zero moves the buffer time alone, so the signal time stays 6.
    activity.noteBuffer(7, 0);
    activity.setLastBufferAt(8);
    EXPECT_EQ(activity.read().lastBufferAt, 8);
    EXPECT_EQ(activity.read().lastSignalAt, 6);
    activity.reset(9);
    EXPECT_EQ(activity.read().lastSignalAt, std::nullopt);
}

} // namespace
} // namespace keldra
