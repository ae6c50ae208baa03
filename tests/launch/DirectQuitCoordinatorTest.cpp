/*
 * Runs the quit sequence against a fake service, updater and notebook host, and checks in which
 * order they end and how often the caller gets a reply. shouldTerminate answers at once; if
 * something is running, the sequence goes on in the event loop and the final word comes through
 * the reply callback. The fakes write to one shared Log, while the callback fills replies. A test
 * that starts a sequence therefore waits for a reply before it compares the two lists.
 */
#include "launch/DirectQuitCoordinator.h"

#include "support/RunTask.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// One list for all the fakes: separate lists could not show which of two had ended first.
struct Log {
    QStringList steps;
};

// Every step waits a turn of the event loop, as real work does, so the sequence is still running
// when shouldTerminate returns.
QCoro::Task<void> aTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

class FakeService final : public QuitManagedService {
public:
    explicit FakeService(Log& log) : log_(log) {}
    bool active = false;
    // While set, a stop does not end: a tool that takes longer than anyone waits.
    bool hold = false;
    // Read when the stop ends, not when it begins.
    StopResult result = StopResult::stopped;
    bool isActive() const override { return active; }
    QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser) override
    {
        // Waits at least one turn even without hold, then looks at hold again after each turn, so
        // clearing it lets a stop that is under way finish.
        do
            co_await aTurn();
        while (hold);
        // Logged after the wait, so the step means that the stop has ended, not that it was
        // requested. The flags print as 1 or 0: a stop for quitting that the user did not ask for
        // gives "stop quit=1 user=0".
        log_.steps << QStringLiteral("stop quit=%1 user=%2").arg(reason == ServiceCommandStopReason::quit).arg(byUser);
        co_return result;
    }
    QCoro::Task<void> endWork() override
    {
        co_await aTurn();
        log_.steps << QStringLiteral("endWork");
        co_return;
    }

private:
    Log& log_;
};

class FakeUpdater final : public QuitUpdateWait {
public:
    explicit FakeUpdater(Log& log) : log_(log) {}
    bool waiting = false;
    bool shouldDrainBeforeQuit() const override { return waiting; }
    QCoro::Task<bool> drainBeforeQuit() override
    {
        co_await aTurn();
        log_.steps << QStringLiteral("drain");
        // The cases below still expect the program to quit after this false.
        co_return false;
    }

private:
    Log& log_;
};

class FakeNotebooks final : public QuitSandcell {
public:
    explicit FakeNotebooks(Log& log) : log_(log) {}
    bool open = false;
    bool hasOpenNotebooks() const override { return open; }
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit) override
    {
        co_await aTurn();
        // The limit is part of the step, so "shutdown 5000" also checks that the coordinator
        // allows five seconds.
        log_.steps << QStringLiteral("shutdown %1").arg(limit.count());
        co_return;
    }

private:
    Log& log_;
};

class DirectQuitCoordinatorTest : public ::testing::Test {
protected:
    // Declared before the fakes, which keep a reference to it, and so destroyed after them.
    Log log;
    FakeService service{log};
    FakeUpdater updater{log};
    FakeNotebooks notebooks{log};
    DirectQuitCoordinator coordinator{service, updater, &notebooks};
    QList<bool> replies;
    // Appends instead of overwriting, so a second reply would show as a second entry.
    DirectQuitCoordinator::Reply reply = [this](bool terminate) { replies << terminate; };

    // The handler logs "ask" before it answers, which lets a test tell a quit that asked from one
    // that did not. It stays installed until it is replaced.
    void chooseWhenStuck(DirectQuitCoordinator::StuckServiceChoice choice)
    {
        // The choice is captured by value because the parameter is gone when the coordinator asks.
        coordinator.chooseWhenStuck = [this, choice]() -> QCoro::Task<DirectQuitCoordinator::StuckServiceChoice> {
            log.steps << QStringLiteral("ask");
            co_return choice;
        };
    }
};

// With nothing to end, the return value is the whole answer and the callback stays unused.
TEST_F(DirectQuitCoordinatorTest, NothingRunningTerminatesNowWithoutASequence)
{
    EXPECT_EQ(coordinator.shouldTerminate(reply), DirectQuitCoordinator::Answer::terminateNow);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.steps.isEmpty());
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_FALSE(coordinator.isQuitting());
}

// Each row switches on some work, sets what the stop returns and lists the steps and the reply
// expected. The handler is needed just for the rows where the stop times out.
TEST_F(DirectQuitCoordinatorTest, EachKindOfWorkEndsInOrderBeforeOneReply)
{
    struct Case {
        const char* name;
        bool service, notebooks, update;
        QuitManagedService::StopResult result;
        std::optional<DirectQuitCoordinator::StuckServiceChoice> choice;
        QStringList steps;
        bool terminate;
    };
    using Choice = DirectQuitCoordinator::StuckServiceChoice;
    using Result = QuitManagedService::StopResult;
    // In the fifth row the stop times out and the answer is endOwnedProcesses, so endWork, the
    // notebooks and the update follow. In the sixth, cancelQuit ends the sequence right after
    // "ask": notebooks and updater are left alone and the reply is false.
    const Case cases[] = {
        {"only notebooks", false, true, false, Result::stopped, std::nullopt, {"shutdown 5000"}, true},
        {"only an update", false, false, true, Result::stopped, std::nullopt, {"drain"}, true},
        {"service stops in time", true, false, false, Result::stopped, std::nullopt, {"stop quit=1 user=0"}, true},
        {"nothing to stop", true, false, false, Result::nothingToStop, std::nullopt, {"stop quit=1 user=0"}, true},
        {"stuck, end its work", true, true, true, Result::timedOut, Choice::endOwnedProcesses,
         {"stop quit=1 user=0", "ask", "endWork", "shutdown 5000", "drain"}, true},
        {"stuck, keep open", true, true, true, Result::timedOut, Choice::cancelQuit, {"stop quit=1 user=0", "ask"}, false},
    };
    // All rows use the same coordinator, so a sequence has to be over, with isQuitting false
    // again, before the next row starts.
    for (const Case& c : cases) {
        log.steps.clear();
        replies.clear();
        service.active = c.service;
        service.result = c.result;
        notebooks.open = c.notebooks;
        updater.waiting = c.update;
        if (c.choice)
            chooseWhenStuck(*c.choice);
        EXPECT_EQ(coordinator.shouldTerminate(reply), DirectQuitCoordinator::Answer::terminateLater) << c.name;
        // A second request while the first runs neither starts another sequence nor replies.
        EXPECT_EQ(coordinator.shouldTerminate(reply), DirectQuitCoordinator::Answer::terminateLater) << c.name;
        EXPECT_TRUE(coordinator.isQuitting()) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); })) << c.name;
        // Gives a second reply a chance to arrive before the list is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(replies, QList<bool>{c.terminate}) << c.name;
        EXPECT_EQ(log.steps, c.steps) << c.name;
        EXPECT_FALSE(coordinator.isQuitting()) << c.name;
    }
}

// A log-out cannot be cancelled and nobody answers an alert: a stuck tool has its work ended.
TEST_F(DirectQuitCoordinatorTest, AQuitFromTheSystemEndsAStuckServiceWithoutAsking)
{
    service.active = true;
    service.result = QuitManagedService::StopResult::timedOut;
    notebooks.open = true;
    updater.waiting = true;
    // Installed to be ignored: had the coordinator asked, the log would hold "ask" and the reply
    // would be false.
    chooseWhenStuck(DirectQuitCoordinator::StuckServiceChoice::cancelQuit);
    EXPECT_EQ(coordinator.shouldTerminate(reply, DirectQuitCoordinator::Origin::system),
              DirectQuitCoordinator::Answer::terminateLater);
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(replies, QList<bool>{true});
    EXPECT_EQ(log.steps, (QStringList{"stop quit=1 user=0", "endWork", "shutdown 5000", "drain"}));
}

// The desktop kills what is left after its grace: the program ends on time, and the sequence that
// finishes later gives no second reply.
TEST_F(DirectQuitCoordinatorTest, AQuitFromTheSystemRepliesWithinTheGrace)
{
    const auto origins = {DirectQuitCoordinator::Origin::system, DirectQuitCoordinator::Origin::user};
    // The first pass starts as a system quit; the second starts as the user's quit and is taken
    // over by the system's.
    for (const auto first : origins) {
        log.steps.clear();
        replies.clear();
        service.active = true;
        // Keeps the stop from ending, so the reply can come from the grace alone.
        service.hold = true;
        coordinator.systemQuitGrace = std::chrono::milliseconds(20);
        EXPECT_EQ(coordinator.shouldTerminate(reply, first), DirectQuitCoordinator::Answer::terminateLater);
        // A log-out that comes while the user's quit waits takes it over.
        if (first == DirectQuitCoordinator::Origin::user)
            coordinator.shouldTerminate(reply, DirectQuitCoordinator::Origin::system);
        ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
        EXPECT_EQ(replies, QList<bool>{true});
        // The stop has not logged yet, which shows that the reply did not wait for it.
        EXPECT_TRUE(log.steps.isEmpty());
        // The sequence must finish within this pass. The next one clears the log and uses the same
        // coordinator, and a leftover stop would write into it.
        service.hold = false;
        ASSERT_TRUE(waitUntil([&] { return !coordinator.isQuitting(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(replies, QList<bool>{true});
        EXPECT_EQ(log.steps, QStringList{"stop quit=1 user=0"});
    }
}

} // namespace
} // namespace keldra
