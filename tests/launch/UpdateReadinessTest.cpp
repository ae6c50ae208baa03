/*
 * Exercises UpdateReadiness, which closes admission of local work, drains the registered services,
 * waits for running work and stops the services before an install. Tests hold it back with a
 * LocalWork lease or script a service's stop results, then compare the outcome of
 * prepareForInstall with the phase and admission left behind. Where a lease is held, the test
 * keeps the unfinished task, waits for the waiting phase and only then ends the lease, cancels or
 * starts another attempt. A ready outcome leaves admission closed until cancel; canceling and
 * failing both reopen it.
 */
#include "launch/UpdateReadiness.h"

#include "support/RunTask.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Phase = UpdateReadiness::Phase;
using test::runTask;
using test::waitUntil;

// The short sleep makes the awaiting coroutine really suspend and resume from the event loop, so a
// stop does not finish inside the call that started it.
QCoro::Task<void> serviceTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// An owned service whose stops answer from a script, one result per stop.
class ScriptedService final : public OwnedLocalService {
public:
    // Used up from the front, one per stop. When the list is empty, further stops answer stopped,
    // so a service without a script stops at once.
    std::vector<StopResult> results;
    QStringList steps;
    bool draining = false;

    bool isDraining() const override { return draining; }
    void setDraining(bool on) override { draining = on; }
    QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser) override
    {
        co_await serviceTurn();
        // The flags print as 1 or 0, so a stop for an update that the user did not ask for reads
        // "stop update=1 user=0".
        steps << QStringLiteral("stop update=%1 user=%2").arg(reason == ServiceCommandStopReason::update).arg(byUser);
        const StopResult result = results.empty() ? StopResult::stopped : results.front();
        if (!results.empty())
            results.erase(results.begin());
        co_return result;
    }
    QCoro::Task<void> endWork() override
    {
        // Leaves only a trace in steps. What the next stop answers still comes from the script.
        steps << QStringLiteral("endWork");
        co_return;
    }
    QString stopTimeoutDescription() const override { return QStringLiteral("The codebase tool did not stop in time."); }
};

class UpdateReadinessTest : public ::testing::Test {
protected:
    UpdateReadinessTest() : readiness(work)
    {
        // Records the kind at the moment of each signal, so tests can check the whole sequence and
        // not just the last phase.
        QObject::connect(&readiness, &UpdateReadiness::phaseChanged, [this] { phases.push_back(readiness.phase().kind); });
    }

    LocalWork work;
    UpdateReadiness readiness;
    std::vector<Phase::Kind> phases;
};

TEST_F(UpdateReadinessTest, QuietProgramIsReadyWithAdmissionStillClosed)
{
    int flushed = 0;
    readiness.addFlushHandler([&flushed]() -> QCoro::Task<void> {
        ++flushed;
        co_return;
    });
    EXPECT_EQ(runTask(readiness.prepareForInstall()), ReadinessOutcome::ready());
    // The exact list shows that the waiting phase is skipped when no work is running.
    EXPECT_EQ(phases, (std::vector{Phase::Kind::preparing, Phase::Kind::ready}));
    // Admission must stay closed after ready, or new work could begin before the install takes
    // place.
    EXPECT_TRUE(work.admissionClosed());
    EXPECT_EQ(flushed, 1);
}

TEST_F(UpdateReadinessTest, WaitsForARecordingThenGoesOn)
{
    const auto lease = work.begin(LocalWork::Kind::recording);
    // The task is kept, not run to its end: while the lease is open it cannot finish, and the test
    // has to see the waiting phase first.
    auto outcome = readiness.prepareForInstall();
    ASSERT_TRUE(waitUntil([&] { return readiness.phase().kind == Phase::Kind::waiting; }));
    work.end(lease);
    EXPECT_EQ(runTask(std::move(outcome)), ReadinessOutcome::ready());
}

TEST_F(UpdateReadinessTest, CancelDuringTheWaitReopensAdmissionAndEndsDraining)
{
    ScriptedService service;
    readiness.registerService(service);
    const auto lease = work.begin(LocalWork::Kind::importing);
    auto outcome = readiness.prepareForInstall();
    ASSERT_TRUE(waitUntil([&] { return readiness.phase().kind == Phase::Kind::waiting; }));
    // Draining begins before the wait is over, so the service is already draining while the import
    // still runs.
    EXPECT_TRUE(service.draining);
    readiness.cancel();
    // The lease is still open here: cancel ends the wait itself and does not depend on the work
    // finishing.
    EXPECT_EQ(runTask(std::move(outcome)), ReadinessOutcome::canceled());
    EXPECT_EQ(readiness.phase().kind, Phase::Kind::canceled);
    EXPECT_FALSE(work.admissionClosed());
    EXPECT_FALSE(service.draining);
    work.end(lease);
}

TEST_F(UpdateReadinessTest, CancelAfterReadyUndoesItAndCancelWithoutAnAttemptDoesNothing)
{
    // With no attempt under way, cancel emits no phase at all, not even canceled.
    readiness.cancel();
    EXPECT_TRUE(phases.empty());
    ASSERT_EQ(runTask(readiness.prepareForInstall()), ReadinessOutcome::ready());
    readiness.cancel();
    EXPECT_EQ(readiness.phase().kind, Phase::Kind::canceled);
    EXPECT_FALSE(work.admissionClosed());
}

TEST_F(UpdateReadinessTest, ANewerAttemptSupersedesTheWaitingOne)
{
    const auto lease = work.begin(LocalWork::Kind::recording);
    auto first = readiness.prepareForInstall();
    ASSERT_TRUE(waitUntil([&] { return readiness.phase().kind == Phase::Kind::waiting; }));
    // Started while the lease still holds back the first attempt. Ending the lease then lets only
    // the second go on; the first returns canceled.
    auto second = readiness.prepareForInstall();
    work.end(lease);
    EXPECT_EQ(runTask(std::move(first)), ReadinessOutcome::canceled());
    EXPECT_EQ(runTask(std::move(second)), ReadinessOutcome::ready());
    // The superseded attempt must not write its own canceled phase over that of the newer one.
    EXPECT_EQ(readiness.phase().kind, Phase::Kind::ready);
}

// A stop that times out while draining ends the work; the same while preparing fails the attempt.
TEST_F(UpdateReadinessTest, StopsThatTimeOut)
{
    using Stop = OwnedLocalService::StopResult;
    // Of the two results, the first answers the stop made while draining and the second the stop
    // made while preparing.
    struct Case {
        std::vector<Stop> results;
        ReadinessOutcome outcome;
        QStringList steps;
    };
    // In the second case the draining stop times out, endWork runs, the next stop succeeds and the
    // attempt is ready. In the third the timeout comes at the second stop: no endWork follows, and
    // the service's own description ends the failure message.
    const std::vector<Case> cases{
        {{Stop::stopped, Stop::nothingToStop}, ReadinessOutcome::ready(),
         {"stop update=1 user=0", "stop update=1 user=0"}},
        {{Stop::timedOut, Stop::stopped}, ReadinessOutcome::ready(),
         {"stop update=1 user=0", "endWork", "stop update=1 user=0"}},
        {{Stop::stopped, Stop::timedOut},
         ReadinessOutcome::failed("Codebase access could not stop: The codebase tool did not stop in time."),
         {"stop update=1 user=0", "stop update=1 user=0"}},
    };
    for (const Case& item : cases) {
        ScriptedService service;
        service.results = item.results;
        // Each case needs its own work and readiness, because a ready attempt leaves admission
        // closed for whatever comes next.
        LocalWork caseWork;
        UpdateReadiness caseReadiness(caseWork);
        caseReadiness.registerService(service);
        EXPECT_EQ(runTask(caseReadiness.prepareForInstall()), item.outcome);
        EXPECT_EQ(service.steps, item.steps);
        // A failed attempt undoes itself without a cancel: admission reopens, draining ends and no
        // attempt remains, while the phase keeps the message.
        if (item.outcome.kind == ReadinessOutcome::Kind::failed) {
            EXPECT_EQ(caseReadiness.phase(), (Phase{Phase::Kind::failed, item.outcome.message}));
            EXPECT_FALSE(caseWork.admissionClosed());
            EXPECT_FALSE(service.draining);
            EXPECT_FALSE(caseReadiness.attempt());
        }
    }
}

TEST_F(UpdateReadinessTest, WaitingReasonsNameEachKind)
{
    EXPECT_TRUE(UpdateReadiness::waitingReasons({}).empty());
    // The reasons come in the order of the kinds passed in.
    EXPECT_EQ(UpdateReadiness::waitingReasons({LocalWork::Kind::recording, LocalWork::Kind::importing}),
              (std::vector<QString>{QStringLiteral("your recording to end"),
                                    QStringLiteral("your import to finish uploading")}));
}

} // namespace
} // namespace keldra
