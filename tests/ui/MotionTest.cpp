/*
 * Runs timed animations, each known by an owner object and a key, and checks that they progress in
 * order, end once, and can be replaced, stopped or cut off by their owner's destruction. The
 * start() helper records steps and ends through references, so those variables must outlive the
 * run. Runs of 60,000 ms are long enough not to finish during a test.
 */
#include "support/RunTask.h"
#include "ui/Motion.h"
#include "ui/Easing.h"
#include "ui/MotionPreference.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace keldra {
namespace {

class MotionTest : public ::testing::Test {
protected:
    // The override is shared by the process. Clearing it here also covers a test that stopped
    // early on a failed assertion.
    void TearDown() override { MotionPreference::shared().setOverride(std::nullopt); }

    // Starts a run of the given length under "slide" that records its steps and its end.
    void start(QObject& owner, int milliseconds, std::vector<qreal>& steps, int& ends)
    {
        motion::animate(&owner, "slide", milliseconds, Easing::easeInOut(),
                        [&steps](qreal progress) { steps.push_back(progress); }, [&ends] { ++ends; });
    }
};

TEST_F(MotionTest, ARunStepsFromStartToEndThenEnds)
{
    QObject owner;
    std::vector<qreal> steps;
    int ends = 0;
    start(owner, motion::standard, steps, ends);
    EXPECT_TRUE(motion::running(&owner, "slide"));
    ASSERT_TRUE(test::waitUntil([&] { return ends == 1; }));
    // Reading the front or back of an empty vector is undefined, so the size is asserted first.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_DOUBLE_EQ(steps.front(), 0);
    EXPECT_DOUBLE_EQ(steps.back(), 1);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_FALSE(motion::running(&owner, "slide"));
}

TEST_F(MotionTest, LessMotionOrNoDurationGivesTheEndAtOnce)
{
    // Either condition is enough alone: less motion with a normal length, or zero length with
    // motion allowed. The second sets false explicitly, so the machine's own setting plays no
    // part.
    for (const auto& [reduce, milliseconds] : {std::pair(true, motion::standard), std::pair(false, 0)}) {
        MotionPreference::shared().setOverride(reduce);
        QObject owner;
        std::vector<qreal> steps;
        int ends = 0;
        start(owner, milliseconds, steps, ends);
        // Nothing waits between the start and these checks, so the single step to 1 and the end
        // must both happen within the call.
        EXPECT_EQ(steps, std::vector<qreal>{1.0});
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(motion::running(&owner, "slide"));
    }
}

TEST_F(MotionTest, ANewerRunOrAStopEndsTheOneGoingWithoutItsEnd)
{
    QObject owner;
    std::vector<qreal> firstSteps;
    std::vector<qreal> secondSteps;
    std::vector<qreal> otherSteps;
    int firstEnds = 0;
    int secondEnds = 0;
    int otherEnds = 0;
    start(owner, 60'000, firstSteps, firstEnds);
    motion::animate(&owner, "fade", 60'000, Easing::easeOut(), [&](qreal p) { otherSteps.push_back(p); },
                    [&] { ++otherEnds; });
    // Takes over the "slide" key from the long run, whose end callback must then never come.
    start(owner, motion::quick, secondSteps, secondEnds);
    ASSERT_TRUE(test::waitUntil([&] { return secondEnds == 1; }));
    EXPECT_EQ(firstEnds, 0);
    EXPECT_TRUE(motion::running(&owner, "fade")) << "a run under another key goes on";
    motion::stop(&owner, "fade");
    EXPECT_FALSE(motion::running(&owner, "fade"));
    EXPECT_EQ(otherEnds, 0);
}

TEST_F(MotionTest, AnOwnerThatGoesEndsItsRun)
{
    // Declared outside the owner's scope, so the references the callbacks hold stay valid while
    // the owner is destroyed.
    int ends = 0;
    std::vector<qreal> steps;
    {
        QObject owner;
        start(owner, 60'000, steps, ends);
    }
    EXPECT_EQ(ends, 0);
}

} // namespace
} // namespace keldra
