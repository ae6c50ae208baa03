/*
 * Drives the coordinator through whole draft runs with fakes for the generation API, the host and
 * the observer, and a sleep hook in place of real pauses. A start prepares a design, sends the
 * generation request, then attaches the confirmed workflow and follows it; later news comes
 * through the observer's handlers or from scripted run statuses. Outcomes are read from the
 * start's result, the run kept under task and action, and the calls the fakes recorded. The fakes
 * outlive a single start, so counts add up within a test unless it clears them.
 */
#include "api/APIError.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationRefusal.h"
#include "codebase/GroundedDesignCoordinator.h"
#include "codebase/GroundedRunRules.h"
#include "codebase/DesignHostingFake.h"
#include "support/RunTask.h"

#include <sandcell/NextTimeout.h>

#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace keldra {
namespace grounded_design_coordinator_test {

using test::runTask;
using test::waitUntil;
using Phase = GroundedRunState::Phase;
using Grounding = GroundedRunState::Grounding;
using Reason = ServiceCommandReleaseRunReason;
using Result = GroundedStartResult;
using RunState = CodebaseRunStatusResponse::State;

// The same reading the fake host gives, in the type the generation API uses.
const CodebaseReadingPayload demoReading{test::fakeReading.identity, test::fakeReading.branch, test::fakeReading.commit,
                                         test::fakeReading.treeFingerprint};

// The asset, revision and worker differ from those the host and the acknowledgment give, so a test
// can tell which of the sources a value was taken from.
CodebaseRunStatusResponse runStatus(RunState state, std::optional<QString> workflow = std::nullopt)
{
    CodebaseRunStatusResponse status;
    status.assetId = QStringLiteral("asset-from-backend");
    status.state = state;
    status.workflowId = std::move(workflow);
    status.designRevision = QStringLiteral("rev-7");
    status.worker = {QStringLiteral("worker-backend"), demoReading};
    return status;
}

// Turns each reason into one failed investigation numbered from 1: timeout and
// authentication_failed become "1" and "2".
CodebaseRunStatusResponse finishedWith(QString outcome, std::vector<QString> reasons)
{
    CodebaseRunStatusResponse status = runStatus(RunState::finished);
    // The list is present but empty, because the loop below dereferences it. With no reasons the
    // outcome therefore has an empty list, not a missing one.
    CodebaseRunStatusResponse::Outcome done{std::move(outcome), std::vector<CodebaseRunStatusResponse::Outcome::Investigation>{}};
    int n = 0;
    for (QString& reason : reasons)
        done.investigations->push_back({QString::number(++n), QStringLiteral("failed"), std::move(reason)});
    status.outcome = std::move(done);
    return status;
}

class FakeGeneration final : public CodebaseGenerationAPI {
public:
    QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request) override
    {
        // Recorded before the failure is thrown, so a refused request can still be counted.
        requests.push_back(request);
        if (generationFailure)
            std::rethrow_exception(generationFailure);
        AssetGenerationAcknowledgment acknowledgment{request.assetId, std::nullopt, alreadyFinished};
        // Without a workflow the acknowledgment does not confirm that anything runs, and the
        // coordinator has to ask codebaseRun instead.
        if (confirmsWorkflow)
            acknowledgment.workflow = WorkflowStartAcknowledgment{request.assetId, QStringLiteral("wf-1"),
                                                                  QStringLiteral("rev-1"), QStringLiteral("worker-ack"), demoReading};
        co_return acknowledgment;
    }

    QCoro::Task<void> cancelAssetGeneration(QString assetID) override
    {
        // Recorded before the failure, so an attempt that fails shows up in the list as well.
        cancelled.push_back(assetID);
        if (cancelFails)
            throw APIError::timeout();
        co_return;
    }

    QCoro::Task<CodebaseRunStatusResponse> codebaseRun(QString assetID) override
    {
        asked.push_back(assetID);
        // An empty queue counts as a lost connection. Tests that script no statuses rely on this
        // to make every status request fail.
        if (statuses.empty())
            throw APIError::networkError(nullptr);
        // Copied out before the pop, which destroys the front element.
        std::optional<CodebaseRunStatusResponse> next = statuses.front();
        statuses.pop_front();
        if (!next)
            throw APIError::serverError(503, std::nullopt, std::nullopt);
        co_return *next;
    }

    std::vector<AssetGenerateRequest> requests;
    std::exception_ptr generationFailure;
    bool confirmsWorkflow = true;
    bool alreadyFinished = false;
    bool cancelFails = false;
    std::vector<QString> cancelled;
    std::vector<QString> asked;
    // None answers with a failed request.
    std::deque<std::optional<CodebaseRunStatusResponse>> statuses;
};

class FakeObserver final : public AssetRunObserving {
public:
    // A second observe for the same asset replaces the first handler. Whether an asset has an
    // entry in the map is how tests see that a run is still being followed.
    void observe(const QString& assetId, std::function<void(AssetRunUpdate)> onUpdate) override
    {
        handlers[assetId] = std::move(onUpdate);
    }
    void stopObserving(const QString& assetId) override { handlers.erase(assetId); }
    // An update for an asset nobody observes is dropped without a word, as it would be after a run
    // has ended.
    void send(const QString& assetId, AssetRunUpdate update)
    {
        if (const auto found = handlers.find(assetId); found != handlers.end())
            found->second(std::move(update));
    }
    std::map<QString, std::function<void(AssetRunUpdate)>> handlers;
};

// Ends every stale-check pause under way each time it ticks; reconcile pauses pass at once.
struct PauseGate {
    PauseGate() { gate.setSingleShot(true); }
    QTimer gate;
    // A zero timeout fires when the event loop next runs, not inside this call, so a test has to
    // wait or process events before it looks at the effect.
    void tick() { gate.start(0); }
};

WorkflowProgressData progressOf(std::optional<QString> stage, std::optional<qint64> asked = std::nullopt,
                                std::optional<qint64> answered = std::nullopt)
{
    WorkflowProgressData progress;
    progress.stage = std::move(stage);
    progress.asked = asked;
    progress.answered = answered;
    return progress;
}

class GroundedDesignCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override { make(GroundedDesignCoordinator::Timing{}); }

    void make(GroundedDesignCoordinator::Timing timing)
    {
        // Destroyed before the new one is built. The assignment alone would do it the other way
        // round, and for a moment two coordinators would share the host and the observer.
        coordinator.reset();
        coordinator = std::make_unique<GroundedDesignCoordinator>(api, host, observer, timing);
        // Records each pause and lets only the long one wait. The 1500 ms pauses of a reconcile
        // return at once, so its retries take no real time.
        coordinator->setSleep([this](std::chrono::milliseconds pause) -> QCoro::Task<void> {
            pauses.push_back(pause);
            // Has to equal the stale-check interval of the timing in use. With another interval
            // the stale check would not wait for the clock and would run on without pause.
            if (pause == std::chrono::milliseconds(600000))
                co_await sandcell::NextTimeout(&clock.gate);
        });
    }

    // Everything but the action is fixed, so runs are told apart by keys such as "task-1/act-1".
    GroundedDesignInputs inputs(const QString& action = QStringLiteral("act-1")) const
    {
        GroundedDesignInputs made;
        made.taskID = QStringLiteral("task-1");
        made.actionID = action;
        made.actionType = QStringLiteral("design");
        made.actionTitle = QStringLiteral("Redesign the checkout");
        made.folder = QStringLiteral("/work/shop");
        made.codexPath = QStringLiteral("/usr/bin/codex");
        made.missionRevision = QStringLiteral("mission-1");
        made.label = QStringLiteral("Keldra on desk");
        return made;
    }

    Result start(const QString& action = QStringLiteral("act-1")) { return runTask(coordinator->start(inputs(action))); }
    // Takes the run without checking that there is one, so call it only after a start that kept a
    // run for this action. It returns a copy, which does not follow later changes.
    GroundedRunState runOf(const QString& action = QStringLiteral("act-1")) const
    {
        return *coordinator->run(QStringLiteral("task-1/") + action);
    }
    // A fatal assertion cannot be used in a function that returns a value. The check is therefore
    // repeated before std::get, and an empty id comes back when the start failed.
    QString startedAsset()
    {
        const Result result = start();
        EXPECT_TRUE(std::holds_alternative<Result::Started>(result.value));
        return std::holds_alternative<Result::Started>(result.value) ? std::get<Result::Started>(result.value).assetID : QString();
    }

    // The coordinator is built on these, and as the last member it is destroyed before them.
    FakeGeneration api;
    test::DesignHostingFake host;
    FakeObserver observer;
    PauseGate clock;
    std::vector<std::chrono::milliseconds> pauses;
    std::unique_ptr<GroundedDesignCoordinator> coordinator;
};

TEST(GroundedRunRulesTest, PhasesGroundingsAndGuidanceFollowTheirTables)
{
    // Missing counts read as 0 and 0. An unknown or missing stage gives no phase at all, which
    // leaves it to the caller to keep the one it has.
    EXPECT_EQ(grounded_run::phaseFor(progressOf(QStringLiteral("reading_code"))), (Phase{Phase::CheckingCode{0, 0}}));
    EXPECT_EQ(grounded_run::phaseFor(progressOf(QStringLiteral("reading_code"), 5, 2)), (Phase{Phase::CheckingCode{5, 2}}));
    EXPECT_EQ(grounded_run::phaseFor(progressOf(QStringLiteral("waiting_for_computer"))), (Phase{Phase::WaitingForComputer{}}));
    EXPECT_EQ(grounded_run::phaseFor(progressOf(QStringLiteral("writing"))), (Phase{Phase::Writing{}}));
    EXPECT_FALSE(grounded_run::phaseFor(progressOf(QStringLiteral("drafting"))));
    EXPECT_FALSE(grounded_run::phaseFor(progressOf(std::nullopt)));
    EXPECT_FALSE(grounded_run::phaseFor(std::nullopt));

    // Spelling must match exactly: "Grounded" with a capital is unknown, the same as no value.
    EXPECT_EQ(grounded_run::groundingFor(QStringLiteral("grounded")), Grounding::grounded);
    EXPECT_EQ(grounded_run::groundingFor(QStringLiteral("partial")), Grounding::partial);
    EXPECT_EQ(grounded_run::groundingFor(QStringLiteral("ungrounded")), Grounding::ungrounded);
    EXPECT_EQ(grounded_run::groundingFor(QStringLiteral("Grounded")), Grounding::unknown);
    EXPECT_EQ(grounded_run::groundingFor(std::nullopt), Grounding::unknown);

    const auto guidance = [](std::vector<QString> reasons) { return grounded_run::guidanceFor(finishedWith(QStringLiteral("partial"), std::move(reasons)).outcome); };
    // The reason listed first does not decide: timeout comes before the sign-in failure, yet the
    // advice is about signing in.
    EXPECT_EQ(guidance({QStringLiteral("timeout"), QStringLiteral("authentication_failed")}),
              QStringLiteral("Codex isn't signed in, or its sign-in expired. Sign in to Codex, then write again."));
    EXPECT_TRUE(guidance({QStringLiteral("lease_lost")})->contains(QStringLiteral("Keep Keldra open, then write again.")));
    // A recognized reason with no advice of its own gets the general sentence, while an
    // unrecognized one gives no guidance.
    EXPECT_EQ(guidance({QStringLiteral("output_over_limit")}), QStringLiteral("Codex couldn't answer some questions."));
    EXPECT_FALSE(guidance({QStringLiteral("gremlins")}));
    EXPECT_FALSE(guidance({}));
    EXPECT_FALSE(grounded_run::guidanceFor(std::nullopt));
}

TEST_F(GroundedDesignCoordinatorTest, AStartPreparesSendsTheCodebaseContextAndAttachesTheRun)
{
    const QString asset = startedAsset();
    ASSERT_EQ(host.prepared.size(), 1u);
    const QUuid design = host.prepared[0].designID;
    // The design's id, written in lower case without braces, is also the asset id, so one value
    // names the draft on both sides.
    EXPECT_EQ(asset, design.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(host.prepared[0].purpose, SessionSummaryPurpose::draft);
    EXPECT_EQ(host.prepared[0].codexPath, QStringLiteral("/usr/bin/codex"));
    ASSERT_EQ(api.requests.size(), 1u);
    EXPECT_EQ(api.requests[0].assetId, asset);
    EXPECT_FALSE(api.requests[0].model);
    ASSERT_TRUE(api.requests[0].codebase);
    EXPECT_EQ(api.requests[0].codebase->workerId, QStringLiteral("worker-local"));
    EXPECT_EQ(api.requests[0].codebase->missionRevision, QStringLiteral("mission-1"));

    ASSERT_EQ(host.commands.size(), 1u);
    // The attach must carry the worker and run from the backend's acknowledgment. The host
    // prepared "worker-local", but "worker-ack" is what counts here.
    const auto& attach = std::get<ServiceCommandAttachRun>(host.commands[0].value);
    EXPECT_EQ(attach.designId, asset);
    EXPECT_EQ(attach.workerId, QStringLiteral("worker-ack"));
    EXPECT_EQ(attach.runId, QStringLiteral("wf-1"));
    EXPECT_EQ(host.attached, std::vector<QUuid>{design});
    // The run shows code being checked, with counts of 0, before any update has arrived.
    EXPECT_EQ(runOf().phase, (Phase{Phase::CheckingCode{0, 0}}));
    EXPECT_FALSE(runOf().lostCodebase);
    EXPECT_TRUE(observer.handlers.contains(asset));
}

TEST_F(GroundedDesignCoordinatorTest, FailuresOfTheGenerationRequestRefuseOrReconcile)
{
    const QString notStarted = QStringLiteral("The draft could not be started.");
    const QString unconfirmed = QStringLiteral("Keldra could not confirm the draft started.");
    // The result is what the caller of start gets and the run message is what the kept run shows;
    // the two differ in wording. The last number says how often the backend was asked for the
    // run's status.
    struct Case {
        const char* name;
        std::exception_ptr failure;
        Result result;
        QString runMessage;
        std::size_t statusRequests;
    };
    const Result confirmFailed{Result::Failed{QStringLiteral("Keldra could not confirm the draft started. Nothing is running on your computer; try again.")}};
    // A definite answer ends the start with no status request: a refusal, a 404 and a 422 as
    // Refused, a 401 as Failed. After a 429, a 503 or a broken stream it is unknown whether a
    // draft started, so the status is asked for. Nothing is queued, so all 4 requests fail and the
    // start gives up.
    const std::vector<Case> cases = {
        {"refusal", std::make_exception_ptr(AssetGenerationRefusal(QStringLiteral("No quota."), QStringLiteral("quota"), std::nullopt)),
         {Result::Refused{QStringLiteral("quota"), QStringLiteral("No quota.")}}, notStarted, 0},
        {"404 without message", std::make_exception_ptr(APIError::serverError(404, std::nullopt, std::nullopt)),
         {Result::Refused{std::nullopt, QStringLiteral("Something went wrong. Please try again.")}}, notStarted, 0},
        {"422 with message", std::make_exception_ptr(APIError::serverError(422, QStringLiteral("Bad step."), std::nullopt)),
         {Result::Refused{std::nullopt, QStringLiteral("Bad step.")}}, notStarted, 0},
        {"401", std::make_exception_ptr(APIError::unauthorized()),
         {Result::Failed{QStringLiteral("Session expired. Please sign in again.")}}, notStarted, 0},
        {"429", std::make_exception_ptr(APIError::serverError(429, std::nullopt, std::nullopt)), confirmFailed, unconfirmed, 4},
        {"503", std::make_exception_ptr(APIError::serverError(503, std::nullopt, std::nullopt)), confirmFailed, unconfirmed, 4},
        {"stream ended", std::make_exception_ptr(AssetGenerationError::endedBeforeAcknowledgment(QStringLiteral("named"))),
         confirmFailed, unconfirmed, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the object the coordinator was built on stays the same one. This
        // also clears the requests recorded by the previous case.
        api = FakeGeneration{};
        host.released.clear();
        make(GroundedDesignCoordinator::Timing{});
        api.generationFailure = c.failure;
        Result result = start();
        // The confirmation text names this computer in the words of this desktop.
        if (auto* failed = std::get_if<Result::Failed>(&result.value))
            failed->message.replace(QStringLiteral("your Mac"), QStringLiteral("your computer"));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(runOf().phase, (Phase{Phase::Failed{c.runMessage}}));
        EXPECT_EQ(api.asked.size(), c.statusRequests);
        ASSERT_EQ(host.released.size(), 1u);
        EXPECT_EQ(host.released[0].second, Reason::failed);
    }
    // Only the last case's requests are left, since the API is reset for each. The error named an
    // asset, and the status is asked for under that name and not under the id the start made.
    EXPECT_EQ(api.asked, std::vector<QString>(4, QStringLiteral("named")));
    // Four requests have three pauses between them, and three of the cases reconcile, which gives
    // 9. The pauses are not cleared between cases.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(3 * 3, std::chrono::milliseconds(1500)));
}

TEST_F(GroundedDesignCoordinatorTest, AReconcileAttachesARunningWorkflowAndEndsOnTheBackendsAnswer)
{
    api.confirmsWorkflow = false;
    // Running without a workflow cannot be attached, and the empty entry is a failed request;
    // neither ends the search. The third answer names wf-9, so the start attaches it after 3
    // requests.
    api.statuses = {runStatus(RunState::running), std::nullopt, runStatus(RunState::running, QStringLiteral("wf-9"))};
    EXPECT_EQ(start(), (Result{Result::Started{QStringLiteral("asset-from-backend")}}));
    EXPECT_EQ(api.asked.size(), 3u);
    const auto& attach = std::get<ServiceCommandAttachRun>(host.commands.at(0).value);
    EXPECT_EQ(attach.runId, QStringLiteral("wf-9"));
    // There was no acknowledged workflow, so the worker and revision come from the status. The
    // backend's asset id likewise takes the place of the one made here.
    EXPECT_EQ(attach.workerId, QStringLiteral("worker-backend"));
    EXPECT_EQ(attach.revision, QStringLiteral("rev-7"));
    EXPECT_EQ(runOf().assetID, QStringLiteral("asset-from-backend"));

    // The first answer says nothing started, so it is right to prepare and send again. The second
    // attempt finds a finished draft, which is returned as an existing one. With the preparation
    // for act-1 that makes 3.
    api.statuses = {runStatus(RunState::notStarted), finishedWith(QStringLiteral("partial"), {QStringLiteral("quota_exhausted")})};
    EXPECT_EQ(start(QStringLiteral("act-2")), (Result{Result::ExistingDraft{QStringLiteral("asset-from-backend")}}));
    EXPECT_EQ(host.prepared.size(), 3u) << "prepared again after not_started";
    EXPECT_EQ(runOf(QStringLiteral("act-2")).phase, (Phase{Phase::Finished{Grounding::partial}}));
    EXPECT_TRUE(runOf(QStringLiteral("act-2")).guidance->contains(QStringLiteral("no usage left")));
    EXPECT_EQ(host.released.back().second, Reason::runFinished);

    api.statuses = {runStatus(RunState::failed)};
    EXPECT_EQ(start(QStringLiteral("act-3")), (Result{Result::Failed{QStringLiteral("The draft did not finish. You can start it again.")}}));

    // With 0 as the first value no status request is made at all, so the queued running answer is
    // never read and the start fails.
    make(GroundedDesignCoordinator::Timing{0, std::chrono::milliseconds(1500), std::chrono::milliseconds(600000)});
    api.asked.clear();
    api.statuses = {runStatus(RunState::running, QStringLiteral("wf-9"))};
    EXPECT_TRUE(std::holds_alternative<Result::Failed>(start(QStringLiteral("act-4")).value));
    EXPECT_TRUE(api.asked.empty());
}

TEST_F(GroundedDesignCoordinatorTest, PreparationFailuresKeepNoRunAndAnswerTheServiceError)
{
    const QString older = startedAsset();
    host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(CodebaseServiceError::Case::busy));
    EXPECT_EQ(start(), (Result{Result::Unavailable{CodebaseServiceError(CodebaseServiceError::Case::busy)}}));
    // The failed preparation left the earlier run of the same action in place.
    EXPECT_EQ(runOf().assetID, older);
    host.prepareFailure = std::make_exception_ptr(std::runtime_error("disk"));
    // An error that is not a CodebaseServiceError ends as Failed, not as Unavailable, and again
    // adds no run.
    EXPECT_TRUE(std::holds_alternative<Result::Failed>(start().value));
    EXPECT_EQ(coordinator->runs().size(), 1u);
}

TEST_F(GroundedDesignCoordinatorTest, AFailedAttachStillFollowsTheDraftWithTheCodebaseLost)
{
    // A status message is not the ok that an attach needs. The backend's workflow has been
    // confirmed by then, so the run is still followed, but it is marked as without its codebase
    // and the host is not told of an attach.
    host.attachReply = ServiceMessage{ServiceMessageStatus{}};
    startedAsset();
    EXPECT_TRUE(runOf().lostCodebase);
    EXPECT_TRUE(host.attached.empty());
    EXPECT_EQ(runOf().phase, (Phase{Phase::CheckingCode{0, 0}}));
}

TEST_F(GroundedDesignCoordinatorTest, UpdatesMoveTheRunAndItsEndIsFinal)
{
    struct Case {
        const char* name;
        AssetRunUpdate update;
        Phase phase;
        Reason reason;
    };
    // Both updates arrive with the status "failed". The phase "stopped" tells a stop from a
    // failure, which changes the message and also the reason given for the release.
    WorkflowProgressData stopped;
    stopped.phase = QStringLiteral("stopped");
    WorkflowProgressData broken;
    broken.error = QStringLiteral("The model gave up.");
    const std::vector<Case> cases = {
        {"stopped", {QStringLiteral("failed"), stopped}, {Phase::Failed{GroundedRunState::stoppedMessage}}, Reason::released},
        {"error text", {QStringLiteral("failed"), broken}, {Phase::Failed{QStringLiteral("The model gave up.")}}, Reason::failed},
        {"no text", {QStringLiteral("failed"), std::nullopt}, {Phase::Failed{QStringLiteral("The draft did not finish.")}}, Reason::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString asset = startedAsset();
        observer.send(asset, {QStringLiteral("processing"), progressOf(QStringLiteral("reading_code"), 3, 1)});
        EXPECT_EQ(runOf().phase, (Phase{Phase::CheckingCode{3, 1}}));
        // A stage the rules do not know leaves the phase as it was, counts included.
        observer.send(asset, {QStringLiteral("processing"), progressOf(QStringLiteral("unheard_of"))});
        EXPECT_EQ(runOf().phase, (Phase{Phase::CheckingCode{3, 1}}));
        observer.send(asset, c.update);
        // Ending a run goes on after send has returned, so the test waits for the phase before it
        // looks at the release.
        ASSERT_TRUE(waitUntil([&] { return runOf().phase == c.phase; }));
        EXPECT_EQ(host.released.back().second, c.reason);
        EXPECT_FALSE(observer.handlers.contains(asset));
        // The fake host calls the ended handler for a release too, so the coordinator has to tell
        // the end it caused from one that came from the service.
        EXPECT_FALSE(runOf().lostCodebase) << "its own release does not count as lost";
    }

    const QString asset = startedAsset();
    // The done update carries no grounding. The coordinator asks for the run's status and takes
    // both grounding and guidance from its outcome.
    api.statuses = {finishedWith(QStringLiteral("partial"), {QStringLiteral("quota_exhausted")})};
    // A copy, because the observer's entry is erased when the run ends. It lets the test deliver
    // updates that come too late.
    const auto handler = observer.handlers.at(asset);
    handler({QStringLiteral("done"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return runOf().phase == Phase{Phase::Finished{Grounding::partial}}; }));
    EXPECT_TRUE(runOf().guidance->contains(QStringLiteral("no usage left")));
    handler({QStringLiteral("processing"), progressOf(QStringLiteral("writing"))});
    handler({QStringLiteral("failed"), std::nullopt});
    // Gives work set off by the late updates a chance to run, so that an unchanged phase means
    // they were ignored and not merely still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(runOf().phase, (Phase{Phase::Finished{Grounding::partial}}));
    EXPECT_EQ(host.released.back().second, Reason::runFinished);
}

TEST_F(GroundedDesignCoordinatorTest, StopCancelsOnlyTheNewestRunningRunWithAnAsset)
{
    const QString older = startedAsset();
    api.statuses = {finishedWith(QStringLiteral("grounded"), {})};
    const Result newer = start(QStringLiteral("act-1"));
    EXPECT_EQ(newer, (Result{Result::Started{runOf().assetID.value()}}));
    observer.send(*runOf().assetID, {QStringLiteral("done"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return runOf().phase == Phase{Phase::Finished{Grounding::grounded}}; }));
    // The newest run is finished, so there is nothing to stop. The first run of this action never
    // received an end, yet stop does not fall back to it and cancels nothing.
    EXPECT_FALSE(runTask(coordinator->stop(QStringLiteral("task-1/act-1"))));
    EXPECT_TRUE(api.cancelled.empty());
    EXPECT_FALSE(runTask(coordinator->stop(QStringLiteral("task-1/none"))));

    const QString running = startedAsset();
    api.cancelFails = true;
    // When the cancel request fails, the run keeps its phase and can be stopped again.
    EXPECT_FALSE(runTask(coordinator->stop(QStringLiteral("task-1/act-1"))));
    EXPECT_EQ(runOf().phase, (Phase{Phase::CheckingCode{0, 0}}));
    api.cancelFails = false;
    EXPECT_TRUE(runTask(coordinator->stop(QStringLiteral("task-1/act-1"))));
    // The same asset twice: once for the attempt that failed and once for the one that worked.
    EXPECT_EQ(api.cancelled, (std::vector<QString>{running, running}));
    EXPECT_EQ(runOf().phase, (Phase{Phase::Failed{GroundedRunState::stoppedMessage}}));
    EXPECT_EQ(host.released.back().second, Reason::released);
    EXPECT_NE(older, running);
}

TEST_F(GroundedDesignCoordinatorTest, StaleChecksAskEachIntervalUntilTheBackendEndsTheRun)
{
    const QString asset = startedAsset();
    // The first pause means the stale check is waiting. A tick sent before that would have nothing
    // to end.
    ASSERT_TRUE(waitUntil([&] { return pauses.size() == 1; }));
    // For a run that was already confirmed, not_started does not count as an end, so the check
    // goes into its next pause.
    api.statuses = {runStatus(RunState::notStarted)};
    clock.tick();
    ASSERT_TRUE(waitUntil([&] { return pauses.size() == 2; }));
    EXPECT_EQ(api.asked, std::vector<QString>{asset});
    EXPECT_EQ(runOf().phase, (Phase{Phase::CheckingCode{0, 0}}));
    // The next tick reads running and pauses again. The one after reads finished and then asks
    // once more to complete the run, which takes the last entry: 1 + 1 + 2 makes 4 requests.
    api.statuses = {runStatus(RunState::running), finishedWith(QStringLiteral("ungrounded"), {}),
                    finishedWith(QStringLiteral("ungrounded"), {})};
    clock.tick();
    // Each tick has to wait for the next recorded pause, which shows that the check before it is
    // done.
    ASSERT_TRUE(waitUntil([&] { return pauses.size() == 3; }));
    clock.tick();
    ASSERT_TRUE(waitUntil([&] { return runOf().phase == Phase{Phase::Finished{Grounding::ungrounded}}; }));
    EXPECT_EQ(api.asked.size(), 4u) << "the finished answer is completed with one more request";
    // The check ended with the run, so one more tick starts no fourth pause.
    clock.tick();
    QCoreApplication::processEvents();
    EXPECT_EQ(pauses.size(), 3u);
}

TEST_F(GroundedDesignCoordinatorTest, AServiceEndingTheSessionMarksTheCodebaseLost)
{
    startedAsset();
    // An end with no release before it, so the coordinator cannot take it for its own doing.
    host.endSession(runOf().designID);
    EXPECT_TRUE(runOf().lostCodebase);
}

} // namespace grounded_design_coordinator_test
} // namespace keldra
