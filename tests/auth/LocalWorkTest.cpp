/*
 * Checks the register of open local work, where begin hands out a lease that counts until end, and
 * the blocking reason and the waiters follow from the leases still open. A wait is either run to
 * its end at once or started through Waiting and read between begin and end calls. No event loop
 * runs between those steps, so a waiter has to be resumed inside the end or resumeWaiters call
 * itself.
 */
#include "auth/LocalWork.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace keldra;
using Kind = LocalWork::Kind;

namespace {

// A wait that the test starts and looks at later, without blocking.
struct Waiting {
    // Stays empty while the wait is pending; true means the register went quiet, false that the
    // wait was given up.
    std::optional<bool> result;
    QCoro::Task<void> task;

    static std::unique_ptr<Waiting> start(LocalWork& work, std::set<Kind> ignoring)
    {
        // On the heap because the suspended coroutine later writes result through this, so the
        // address must not change.
        auto waiting = std::make_unique<Waiting>();
        // A QCoro task starts running at once, so the wait is already registered when start
        // returns.
        waiting->task = waiting->run(work, std::move(ignoring));
        return waiting;
    }

private:
    QCoro::Task<void> run(LocalWork& work, std::set<Kind> ignoring)
    {
        result = co_await work.waitUntilQuiescent(std::move(ignoring));
    }
};

TEST(LocalWorkTest, KindsHaveTheirRawValuesAndReasons)
{
    for (const Kind kind : LocalWork::allCases())
        EXPECT_EQ(LocalWork::fromRawValue(LocalWork::rawValue(kind)), kind);
    EXPECT_EQ(LocalWork::rawValue(Kind::movingData), QStringLiteral("movingData"));
    EXPECT_EQ(LocalWork::fromRawValue(QStringLiteral("Recording")), std::nullopt);
}

TEST(LocalWorkTest, BlockingReasonNamesTheFirstBlockingKind)
{
    LocalWork work;
    EXPECT_EQ(work.blockingReason(), std::nullopt);
    // These two kinds are open work that never holds up an account switch.
    for (const Kind kind : {Kind::movingData, Kind::ownedService}) {
        const auto lease = work.begin(kind);
        EXPECT_EQ(work.blockingReason(), std::nullopt) << LocalWork::rawValue(kind).toStdString();
        work.end(lease);
    }
    // Importing begins first and recording is still the one named, so the order of begin calls
    // does not decide.
    const auto importing = work.begin(Kind::importing);
    const auto recording = work.begin(Kind::recording);
    EXPECT_EQ(work.blockingReason(), QStringLiteral("Switching accounts waits for your recording to end."));
    work.end(recording);
    EXPECT_EQ(work.blockingReason(), QStringLiteral("Switching accounts waits for your import to finish uploading."));
    work.end(importing);
    EXPECT_EQ(work.blockingReason(), std::nullopt);
}

TEST(LocalWorkTest, WaitsUntilOnlyIgnoredKindsAreOpen)
{
    LocalWork work;
    EXPECT_TRUE(keldra::test::runTask(work.waitUntilQuiescent({})));

    const auto first = work.begin(Kind::recording);
    const auto second = work.begin(Kind::recording);
    EXPECT_TRUE(keldra::test::runTask(work.waitUntilQuiescent({Kind::recording})));

    const auto everything = Waiting::start(work, {});
    work.end(first);
    EXPECT_EQ(everything->result, std::nullopt) << "another lease of the kind is still open";
    work.end(first);
    EXPECT_EQ(everything->result, std::nullopt) << "ending twice changes nothing";

    // Hand-over: the new lease begins through the owner before the old one ends.
    const auto finalizing = second->owner->begin(Kind::finalizing);
    second->owner->end(second);
    EXPECT_EQ(everything->result, std::nullopt) << "the register never looked empty";
    work.end(finalizing);
    EXPECT_EQ(everything->result, true);
}

TEST(LocalWorkTest, ResumeWaitersGivesUpEveryWaiter)
{
    LocalWork work;
    work.setAdmissionClosed(true);
    const auto lease = work.begin(Kind::importing);
    EXPECT_EQ(work.activeKinds(), std::set<Kind>{Kind::importing}) << "begin works with admission closed";

    const auto a = Waiting::start(work, {});
    // The open lease is an import, which this waiter does not ignore, so it is pending just like
    // the first.
    const auto b = Waiting::start(work, {Kind::recording});
    work.resumeWaiters(false);
    EXPECT_EQ(a->result, false);
    EXPECT_EQ(b->result, false);
    work.end(lease);
    EXPECT_EQ(a->result, false) << "a resumed waiter is not resumed again";
}

} // namespace
