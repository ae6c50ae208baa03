#include "core/Detached.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <sandcell/NextTimeout.h>

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace keldra {
namespace {

QCoro::Task<void> pause()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
}

TEST(DetachedTest, WorkRunsOnPastItsStarterAndItsErrorsAreLogged)
{
    test::OutputCapture output;
    bool finished = false;
    {
        int step = 0;
        detach(
            [&finished, step]() mutable -> QCoro::Task<void> {
                co_await pause();
                ++step;
                finished = step == 1;
            },
            "Test");
    }
    detach(
        []() -> QCoro::Task<void> {
            co_await pause();
            throw std::runtime_error("broken");
        },
        "Test");
    ASSERT_TRUE(test::waitUntil([&] { return finished && !output.linesStartingWith("[Test] ").isEmpty(); }));
    EXPECT_EQ(output.linesStartingWith("[Test] ").value(0), "[Test] A background task failed: broken");
}

// A point the bound work waits at until the test opens it.
QCoro::Task<void> passGate(QTimer* gate)
{
    co_await sandcell::NextTimeout(gate);
}

QCoro::Task<bool> passGateWithTrue(QTimer* gate)
{
    co_await sandcell::NextTimeout(gate);
    co_return true;
}

struct BoundRun {
    QStringList steps;
    bool ended = false;
    std::weak_ptr<int> closure;
};

// Records each step it reaches; waits at the first gate for a bool, at the second for nothing.
QCoro::Task<void> boundSteps(Bound bound, QTimer (&gates)[2], bool fails, BoundRun& run)
{
    run.steps << "start";
    auto first = bound(passGateWithTrue(&gates[0]));
    if (co_await first)
        run.steps << "first";
    auto second = bound(passGate(&gates[1]));
    co_await second;
    if (fails)
        throw std::runtime_error("broken");
    run.steps << "second";
}

// Starts the steps through the owner-bound detach, or through the plain one with a Bound the work
// makes itself (as a coroutine of the owner does).
void startBoundWork(QObject* owner, bool ownerBound, QTimer (&gates)[2], bool fails, BoundRun& run)
{
    auto closure = std::make_shared<int>(0);
    run.closure = closure;
    if (ownerBound) {
        detach(
            owner,
            [&run, &gates, fails, closure](Bound bound) { return boundSteps(bound, gates, fails, run); }, "Test",
            [&run] { run.ended = true; });
    } else {
        detach([&run, &gates, fails, owner, closure] { return boundSteps(Bound(owner), gates, fails, run); }, "Test");
    }
}

TEST(DetachedTest, BoundWorkEndsWithItsOwnerAndOtherwiseRunsToItsEnd)
{
    struct Case {
        const char* name;
        bool ownerBound;
        int ownerDestroyedAtGate; // 0: the owner outlives the work
        bool fails;
        QStringList steps;
        bool ended;
        QString log;
    };
    const Case cases[] = {
        {"owner lives", true, 0, false, {"start", "first", "second"}, true, {}},
        {"owner gone at the first wait", true, 1, false, {"start"}, false, {}},
        {"owner gone at the second wait", true, 2, false, {"start", "first"}, false, {}},
        {"work fails", true, 0, true, {"start", "first"}, true, "[Test] A background task failed: broken"},
        {"self-bound, owner lives", false, 0, false, {"start", "first", "second"}, false, {}},
        {"self-bound, owner gone", false, 1, false, {"start"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OutputCapture output;
        QTimer gates[2];
        for (QTimer& gate : gates) {
            gate.setSingleShot(true);
            gate.setInterval(0);
        }
        auto owner = std::make_unique<QObject>();
        BoundRun run;
        startBoundWork(owner.get(), c.ownerBound, gates, c.fails, run);
        for (int gate = 1; gate <= 2 && !run.closure.expired(); ++gate) {
            if (c.ownerDestroyedAtGate == gate)
                owner.reset();
            const qsizetype reached = run.steps.size();
            gates[gate - 1].start();
            ASSERT_TRUE(test::waitUntil([&] { return run.closure.expired() || run.steps.size() > reached; }));
        }
        ASSERT_TRUE(test::waitUntil([&] { return run.closure.expired(); }));
        EXPECT_EQ(run.steps, c.steps);
        EXPECT_EQ(run.ended, c.ended);
        EXPECT_EQ(output.linesStartingWith("[Test] ").value(0), c.log);
    }
}

QCoro::Task<void> gatedStep(QTimer& gate, bool& frameGone, std::optional<bool>& sawFrameGone)
{
    co_await sandcell::NextTimeout(&gate);
    sawFrameGone = frameGone;
}

// Two calls started side by side fill results of the work's frame: the owner's going must end the
// work only once the second call, still running when the first ends, has ended too.
TEST(DetachedTest, BothStepsEndBeforeAnOwnersGoingEndsTheWork)
{
    QTimer gates[2];
    for (QTimer& gate : gates) {
        gate.setSingleShot(true);
        gate.setInterval(0);
    }
    auto owner = std::make_unique<QObject>();
    bool frameGone = false;
    std::optional<bool> firstSaw;
    std::optional<bool> secondSaw;
    detach(
        owner.get(),
        [&](Bound bound) -> QCoro::Task<void> {
            struct Frame {
                bool& gone;
                ~Frame() { gone = true; }
            } frame{frameGone};
            QCoro::Task<void> first = gatedStep(gates[0], frameGone, firstSaw);
            QCoro::Task<void> second = gatedStep(gates[1], frameGone, secondSaw);
            co_await bound(bothToTheirEnds(std::move(first), std::move(second)));
        },
        "Test");
    owner.reset();
    gates[0].start();
    ASSERT_TRUE(test::waitUntil([&] { return firstSaw.has_value(); }));
    EXPECT_FALSE(frameGone) << "the second step still runs";
    gates[1].start();
    ASSERT_TRUE(test::waitUntil([&] { return secondSaw.has_value() && frameGone; }));
    EXPECT_EQ(secondSaw, false) << "the second step ended while the work's frame was there";
}

TEST(DetachedTest, BoundWorkWithoutAnOwnerDoesNotStart)
{
    bool started = false;
    detach(
        nullptr,
        [&started](Bound) -> QCoro::Task<void> {
            started = true;
            co_return;
        },
        "Test");
    EXPECT_FALSE(started);
}

} // namespace
} // namespace keldra
