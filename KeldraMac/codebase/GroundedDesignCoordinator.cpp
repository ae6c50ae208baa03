/*
 * Drives a draft run from preparing the design on the host, through the generation request, to
 * following the run and releasing it. start leads to sendGeneration, which goes on to accept or
 * startFailed; either may turn to reconcile when it is unclear whether the run began, and attach
 * hands over to follow. From then on observer updates, the stale check loop and stop may each end
 * the run, and finish lets the first one through. The shared state is one GroundedRunState per
 * design, edited through change.
 */
#include "codebase/GroundedDesignCoordinator.h"

#include "api/APIError.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationRefusal.h"
#include "codebase/GroundedRunRules.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/ErrorAs.h"
#include "core/PlatformWords.h"
#include "core/TimerSleep.h"

namespace keldra {

namespace {

using Reason = ServiceCommandReleaseRunReason;
using RunState = CodebaseRunStatusResponse::State;

const QString notStartedMessage = QStringLiteral("The draft could not be started.");
const QString didNotFinishMessage = QStringLiteral("The draft did not finish.");
const QString unconfirmedMessage = QStringLiteral("Keldra could not confirm the draft started.");

// The two end phases. A run in either is no longer live: progress is ignored and stop declines it.
bool isTerminal(const GroundedRunState::Phase& phase)
{
    return std::holds_alternative<GroundedRunState::Phase::Finished>(phase.value)
        || std::holds_alternative<GroundedRunState::Phase::Failed>(phase.value);
}

GroundedRunState::Phase failedWith(QString message)
{
    return {GroundedRunState::Phase::Failed{std::move(message)}};
}

GroundedRunState::Phase finishedWith(GroundedRunState::Grounding grounding)
{
    return {GroundedRunState::Phase::Finished{grounding}};
}

// Mirrors payloadOf field by field, so a field added to one belongs in the other as well.
RepositoryReading readingOf(const CodebaseReadingPayload& payload)
{
    return {payload.identity, payload.branch, payload.commit, payload.treeFingerprint};
}

CodebaseReadingPayload payloadOf(const RepositoryReading& reading)
{
    return {reading.identity, reading.branch, reading.commit, reading.treeFingerprint};
}

// A failure the backend will not get over by asking again: the draft is not started.
bool isClientRefusal(const APIError& error)
{
    // A 404 is a refusal, while 408, 429 and 500 are not: after those the run may still exist or
    // begin, so startFailed goes on to reconcile.
    return error.kind() == APIError::Kind::serverError && error.statusCode() <= 499 && error.statusCode() != 408
        && error.statusCode() != 429;
}

std::optional<QString> outcomeState(const CodebaseRunStatusResponse& status)
{
    return status.outcome ? std::optional(status.outcome->state) : std::nullopt;
}

} // namespace

GroundedDesignCoordinator::GroundedDesignCoordinator(CodebaseGenerationAPI& api, CodebaseDesignHosting& host,
                                                     AssetRunObserving& observer, Timing timing, QObject* parent)
    : QObject(parent), api_(api), host_(host), observer_(observer), timing_(timing), sleep_(timerSleep)
{
    host_.setDesignEndedHandler([this](const QUuid& designID) { markCodebaseLost(designID); });
}

// The handlers it gave away call into it, so they go with it.
GroundedDesignCoordinator::~GroundedDesignCoordinator()
{
    host_.setDesignEndedHandler(nullptr);
    // finish removes the ids it has stopped, so these are the observations still open. Their
    // callbacks hold a plain `this` and must not outlive it.
    for (const QString& assetID : observed_)
        observer_.stopObserving(assetID);
}

std::optional<GroundedRunState> GroundedDesignCoordinator::run(const QString& stepKey) const
{
    // Searches from the newest start, so a restarted step shows its latest run. An id whose
    // preparation failed is still in order_ but has no run, hence the test below.
    for (auto id = order_.rbegin(); id != order_.rend(); ++id) {
        const auto found = runs_.find(*id);
        if (found != runs_.end() && found->second.stepKey == stepKey)
            return found->second;
    }
    return std::nullopt;
}

bool GroundedDesignCoordinator::isLive(const QUuid& designID) const
{
    // An unknown design is not live, so late callbacks for it do nothing.
    const auto found = runs_.find(designID);
    return found != runs_.end() && !isTerminal(found->second.phase);
}

std::vector<QUuid> GroundedDesignCoordinator::liveDesigns(const QUuid& folderID) const
{
    std::vector<QUuid> designs;
    for (const auto& [designID, run] : runs_) {
        if (run.folderID == folderID && !isTerminal(run.phase))
            designs.push_back(designID);
    }
    return designs;
}

void GroundedDesignCoordinator::change(const QUuid& designID, const std::function<void(GroundedRunState&)>& edit)
{
    const auto found = runs_.find(designID);
    if (found == runs_.end())
        return;
    // The edit works on a copy so that the result can be compared: an edit that alters nothing
    // sends no signal. The new state is stored before the signal, so listeners read it.
    GroundedRunState changed = found->second;
    edit(changed);
    if (changed == found->second)
        return;
    found->second = std::move(changed);
    emit runsChanged();
}

QCoro::Task<GroundedStartResult> GroundedDesignCoordinator::start(GroundedDesignInputs inputs)
{
    const Bound bound(this);
    const QUuid designID = QUuid::createUuid();
    // Entered before the first await, so the run shows as preparing while the host works.
    runs_[designID] = GroundedRunState{designID, std::nullopt, inputs.stepKey(), inputs.folderID, {Phase::Preparing{}}, false, std::nullopt};
    order_.push_back(designID);
    emit runsChanged();
    std::optional<PreparedDesign> prepared;
    std::exception_ptr failure;
    auto preparing = host_.prepare(designID, SessionSummaryPurpose::draft, inputs.folder, inputs.codexPath, inputs.label);
    co_await bound(keepingFailure(std::move(preparing), prepared, failure));
    if (failure) {
        // A design that could not be prepared leaves no failed run behind. It is removed and only
        // the result tells of it, and finish is not involved.
        runs_.erase(designID);
        emit runsChanged();
        // A service error is handed on whole, so the caller can tell its cases apart; any other
        // failure is reduced to text.
        if (const auto error = errorAs<CodebaseServiceError>(failure))
            co_return GroundedStartResult{GroundedStartResult::Unavailable{*error}};
        co_return GroundedStartResult{GroundedStartResult::Failed{describe(failure)}};
    }
    // attach reads the worker from here. accept and reconcileStep replace it when the backend
    // names the worker of the run.
    workers_[designID] = prepared->workerID;
    change(designID, [](GroundedRunState& run) { run.phase = {Phase::Starting{}}; });
    auto sending = sendGeneration(designID, *prepared, std::move(inputs));
    co_return co_await bound(std::move(sending));
}

QCoro::Task<GroundedStartResult> GroundedDesignCoordinator::sendGeneration(QUuid designID, PreparedDesign prepared,
                                                                          GroundedDesignInputs inputs)
{
    const Bound bound(this);
    AssetGenerateRequest request;
    // The design id doubles as the asset id, so startFailed can ask about the run even when no
    // acknowledgment came back.
    request.assetId = designText(designID);
    request.taskId = inputs.taskID;
    request.actionId = inputs.actionID;
    request.actionType = inputs.actionType;
    request.actionTitle = inputs.actionTitle;
    request.prompt = inputs.prompt;
    request.codebase = CodebaseGenerationContext{prepared.workerID, payloadOf(prepared.reading), inputs.missionRevision};
    std::optional<AssetGenerationAcknowledgment> acknowledged;
    std::exception_ptr failure;
    auto generating = api_.generateAsset(std::move(request));
    co_await bound(keepingFailure(std::move(generating), acknowledged, failure));
    // A failed request does not prove that nothing started, so startFailed decides what the
    // failure means.
    if (failure) {
        auto failing = startFailed(designID, failure, std::move(inputs));
        co_return co_await bound(std::move(failing));
    }
    auto accepting = accept(designID, std::move(*acknowledged), std::move(inputs));
    co_return co_await bound(std::move(accepting));
}

// Sorts failures into clear refusals, which end the run here, and unclear ones such as a server
// error, where the backend is asked what became of the run.
QCoro::Task<GroundedStartResult> GroundedDesignCoordinator::startFailed(QUuid designID, std::exception_ptr failure,
                                                                       GroundedDesignInputs inputs)
{
    const Bound bound(this);
    std::optional<GroundedStartResult> refused;
    if (const auto refusal = errorAs<AssetGenerationRefusal>(failure)) {
        refused = GroundedStartResult{GroundedStartResult::Refused{refusal->code(), refusal->message()}};
    } else if (const auto error = errorAs<APIError>(failure)) {
        if (error->kind() == APIError::Kind::unauthorized)
            refused = GroundedStartResult{GroundedStartResult::Failed{QStringLiteral("Session expired. Please sign in again.")}};
        else if (isClientRefusal(*error))
            refused = GroundedStartResult{GroundedStartResult::Refused{
                std::nullopt, error->serverMessage().value_or(QStringLiteral("Something went wrong. Please try again."))}};
    }
    if (refused) {
        // The run ends in the background, so the caller gets its answer without waiting for the
        // host to release it.
        finishLater(designID, failedWith(notStartedMessage), Reason::failed);
        co_return *refused;
    }
    // The id that was sent is the one to ask about, unless the error names another.
    QString assetID = designText(designID);
    if (const auto ended = errorAs<AssetGenerationError>(failure); ended && ended->assetID())
        assetID = *ended->assetID();
    auto reconciling = reconcile(designID, assetID, std::move(inputs));
    co_return co_await bound(std::move(reconciling));
}

QCoro::Task<GroundedStartResult> GroundedDesignCoordinator::accept(QUuid designID,
                                                                  AssetGenerationAcknowledgment acknowledgment,
                                                                  GroundedDesignInputs inputs)
{
    const Bound bound(this);
    // Set before anything else, since stop refuses a run without an asset id and finish needs it
    // to end the observation.
    change(designID, [&](GroundedRunState& run) { run.assetID = acknowledgment.assetID; });
    // The asset was finished before this request, so there is no run to attach or follow. Its
    // grounding is not asked for and stays unknown.
    if (acknowledgment.alreadyFinished) {
        finishLater(designID, finishedWith(GroundedRunState::Grounding::unknown), Reason::released);
        co_return GroundedStartResult{GroundedStartResult::ExistingDraft{acknowledgment.assetID}};
    }
    // Without the workflow's ids there is nothing to attach to, so they are fetched through the
    // run status.
    if (!acknowledgment.workflow) {
        auto reconciling = reconcile(designID, acknowledgment.assetID, std::move(inputs));
        co_return co_await bound(std::move(reconciling));
    }
    const WorkflowStartAcknowledgment& workflow = *acknowledgment.workflow;
    // Must come before attach, which sends the worker stored here to the host.
    workers_[designID] = workflow.workerID;
    auto attaching = attach(designID, acknowledgment.assetID, workflow.workflowID, workflow.designRevision,
                            readingOf(workflow.reading));
    co_return co_await bound(std::move(attaching));
}

QCoro::Task<GroundedStartResult> GroundedDesignCoordinator::reconcile(QUuid designID, QString assetID,
                                                                     GroundedDesignInputs inputs)
{
    const Bound bound(this);
    // Waits between attempts but not before the first: with reconcileAttempts at 3 there are at
    // most three status requests and two delays. A failed request uses up its attempt.
    for (int attempt = 1; attempt <= timing_.reconcileAttempts; ++attempt) {
        if (attempt > 1) {
            std::exception_ptr interrupted;
            co_await bound(keepingFailure(sleep_(timing_.reconcileDelay), interrupted));
        }
        std::optional<CodebaseRunStatusResponse> status;
        std::exception_ptr failure;
        auto asking = api_.codebaseRun(assetID);
        co_await bound(keepingFailure(std::move(asking), status, failure));
        if (failure)
            continue;
        // The inputs are copied, not moved, because a later attempt may need them to prepare the
        // design again.
        auto stepping = reconcileStep(designID, std::move(*status), inputs);
        // An empty result means that nothing is settled yet and the next attempt should ask again.
        if (std::optional<GroundedStartResult> settled = co_await bound(std::move(stepping)))
            co_return std::move(*settled);
    }
    // Reached when the attempts run out, or at once when none are allowed. The design is released
    // even though the backend never gave a clear answer.
    finishLater(designID, failedWith(unconfirmedMessage), Reason::failed);
    co_return GroundedStartResult{GroundedStartResult::Failed{
        PlatformWords::local(QStringLiteral("Keldra could not confirm the draft started. Nothing is running on your Mac; try again."))}};
}

QCoro::Task<std::optional<GroundedStartResult>> GroundedDesignCoordinator::reconcileStep(
    QUuid designID, CodebaseRunStatusResponse status, GroundedDesignInputs inputs)
{
    const Bound bound(this);
    switch (status.state) {
    case RunState::finished: {
        const std::optional<QString> guidance = grounded_run::guidanceFor(status.outcome);
        // Both fields are set in one edit, so listeners get one signal, and before the finish,
        // which looks up the asset id.
        change(designID, [&](GroundedRunState& run) {
            run.assetID = status.assetId;
            run.guidance = guidance;
        });
        finishLater(designID, finishedWith(grounded_run::groundingFor(outcomeState(status))), Reason::runFinished);
        co_return GroundedStartResult{GroundedStartResult::ExistingDraft{status.assetId}};
    }
    case RunState::failed:
        finishLater(designID, failedWith(didNotFinishMessage), Reason::failed);
        co_return GroundedStartResult{GroundedStartResult::Failed{QStringLiteral("The draft did not finish. You can start it again.")}};
    case RunState::notStarted:
        // Offers the design again and leaves the result empty, so reconcile asks once more after
        // its delay.
        co_await bound(prepareAgain(designID, std::move(inputs)));
        co_return std::nullopt;
    case RunState::running:
        break;
    }
    // A run without a workflow id cannot be attached yet, so this too counts as unsettled.
    if (!status.workflowId)
        co_return std::nullopt;
    change(designID, [&](GroundedRunState& run) { run.assetID = status.assetId; });
    workers_[designID] = status.worker.id;
    auto attaching = attach(designID, status.assetId, *status.workflowId, status.designRevision,
                            readingOf(status.worker.reading));
    co_return co_await bound(std::move(attaching));
}

// The backend has not taken the run yet: the design is offered again, whatever the service says.
QCoro::Task<void> GroundedDesignCoordinator::prepareAgain(QUuid designID, GroundedDesignInputs inputs)
{
    std::optional<PreparedDesign> ignored;
    std::exception_ptr failure;
    auto preparing = host_.prepare(designID, SessionSummaryPurpose::draft, inputs.folder, inputs.codexPath, inputs.label);
    // The outcome is dropped on purpose: reconcile goes by the backend's next status, not by this
    // reply.
    co_await keepingFailure(std::move(preparing), ignored, failure);
}

QCoro::Task<GroundedStartResult> GroundedDesignCoordinator::attach(QUuid designID, QString assetID, QString runID,
                                                                  QString revision, RepositoryReading reading)
{
    const Bound bound(this);
    change(designID, [](GroundedRunState& run) { run.phase = {Phase::Attaching{}}; });
    const auto worker = workers_.find(designID);
    // If no worker is recorded, the command goes out with an empty worker id.
    ServiceCommand command{ServiceCommandAttachRun{designText(designID), worker == workers_.end() ? QString() : worker->second,
                                                   std::move(runID), std::move(revision), std::move(reading)}};
    std::optional<ServiceMessage> reply;
    std::exception_ptr failure;
    auto asking = host_.request(std::move(command));
    co_await bound(keepingFailure(std::move(asking), reply, failure));
    // The failure is tested first because only a request that succeeded has a reply to look into.
    // A failure or a reply other than Ok does not end the run: it is marked as having lost the
    // codebase, is followed all the same and is reported as started.
    if (!failure && std::holds_alternative<ServiceMessageOk>(reply->value))
        host_.markAttached(designID);
    else
        change(designID, [](GroundedRunState& run) { run.lostCodebase = true; });
    follow(designID, assetID);
    co_return GroundedStartResult{GroundedStartResult::Started{assetID}};
}

void GroundedDesignCoordinator::follow(const QUuid& designID, QString assetID)
{
    // Set before observing starts, so the first real update cannot be overwritten by this zero
    // count.
    applyProgress(designID, std::nullopt, Phase{Phase::CheckingCode{0, 0}});
    // Recorded so that the destructor can stop the observation if the run has not ended by then.
    observed_.insert(assetID);
    observer_.observe(assetID, [this, designID, assetID](AssetRunUpdate update) { receive(update, designID, assetID); });
    scheduleStaleCheck(designID, assetID);
}

// The phase read from the progress wins over the fallback; with neither, the run keeps the phase
// it has. A run that is over is left alone, so a late update cannot bring it back to life.
void GroundedDesignCoordinator::applyProgress(const QUuid& designID, const std::optional<WorkflowProgressData>& progress,
                                              std::optional<Phase> fallback)
{
    std::optional<Phase> phase = grounded_run::phaseFor(progress);
    if (!phase)
        phase = std::move(fallback);
    if (!phase || !isLive(designID))
        return;
    change(designID, [&](GroundedRunState& run) { run.phase = *phase; });
}

void GroundedDesignCoordinator::receive(const AssetRunUpdate& update, const QUuid& designID, const QString& assetID)
{
    if (!isLive(designID))
        return;
    if (update.status == QLatin1String("done")) {
        // The callback cannot await, so completion runs detached. The run stays live until
        // complete has its status reply and calls finish.
        detach(this, [this, designID, assetID](Bound bound) { return bound(complete(designID, assetID)); },
               QStringLiteral("GroundedDesignCoordinator"));
        return;
    }
    if (update.status == QLatin1String("failed")) {
        // A stopped run also arrives as "failed" and is told apart by its progress phase. It is
        // released without being counted as a failure, under the same message that stop uses.
        const bool stopped = update.progress && update.progress->phase == QLatin1String("stopped");
        if (stopped)
            finishLater(designID, failedWith(GroundedRunState::stoppedMessage), Reason::released);
        else
            finishLater(designID, failedWith(update.progress && update.progress->error ? *update.progress->error : didNotFinishMessage),
                        Reason::failed);
        return;
    }
    // No fallback here, so an update whose phase is not recognised changes nothing.
    applyProgress(designID, update.progress, std::nullopt);
}

// Asks for the outcome before ending the run, because the update itself does not carry it. If the
// request fails, the run still finishes, with unknown grounding and no guidance.
QCoro::Task<void> GroundedDesignCoordinator::complete(QUuid designID, QString assetID)
{
    const Bound bound(this);
    std::optional<CodebaseRunStatusResponse> status;
    std::exception_ptr failure;
    auto asking = api_.codebaseRun(assetID);
    co_await bound(keepingFailure(std::move(asking), status, failure));
    const std::optional<QString> guidance = status ? grounded_run::guidanceFor(status->outcome) : std::nullopt;
    // Set while the run is still live, so the guidance is in place when the Finished phase is
    // announced.
    change(designID, [&](GroundedRunState& run) { run.guidance = guidance; });
    const auto grounding = status ? grounded_run::groundingFor(outcomeState(*status)) : GroundedRunState::Grounding::unknown;
    co_await bound(finish(designID, finishedWith(grounding), Reason::runFinished));
}

void GroundedDesignCoordinator::scheduleStaleCheck(const QUuid& designID, const QString& assetID)
{
    // The ticket ties a loop to its schedule: once a design's entry holds 2, a loop started with 1
    // stops at its next test.
    const quint64 ticket = ++nextTicket_;
    staleChecks_[designID] = ticket;
    detach(this, [this, designID, assetID, ticket](Bound bound) {
        return bound(staleCheckLoop(designID, assetID, ticket));
    }, QStringLiteral("GroundedDesignCoordinator"));
}

QCoro::Task<void> GroundedDesignCoordinator::staleCheckLoop(QUuid designID, QString assetID, quint64 ticket)
{
    const Bound bound(this);
    // Tested again after each await, since the run may have ended or been rescheduled meanwhile.
    // finish removes the entry, which ends the loop.
    const auto current = [this, designID, ticket] {
        const auto found = staleChecks_.find(designID);
        return found != staleChecks_.end() && found->second == ticket && isLive(designID);
    };
    while (current()) {
        std::exception_ptr interrupted;
        co_await bound(keepingFailure(sleep_(timing_.staleCheck), interrupted));
        if (!current())
            co_return;
        std::optional<CodebaseRunStatusResponse> status;
        std::exception_ptr failure;
        auto asking = api_.codebaseRun(assetID);
        co_await bound(keepingFailure(std::move(asking), status, failure));
        // A failed request is no verdict on the run; the loop waits a full interval and asks
        // again.
        if (!status || !current())
            continue;
        // Ends runs whose final update never came through the observer. If that update arrives at
        // the same time, finish lets one of the two through.
        if (status->state == RunState::finished)
            co_await bound(complete(designID, assetID));
        else if (status->state == RunState::failed)
            co_await bound(finish(designID, failedWith(didNotFinishMessage), Reason::failed));
    }
}

// Gives true once the backend has accepted the cancelling, and false when the step has no run, its
// newest run is over or has no asset id yet, or the cancelling fails.
QCoro::Task<bool> GroundedDesignCoordinator::stop(QString stepKey)
{
    const Bound bound(this);
    const std::optional<GroundedRunState> found = run(stepKey);
    if (!found || isTerminal(found->phase) || !found->assetID)
        co_return false;
    std::exception_ptr failure;
    auto cancelling = api_.cancelAssetGeneration(*found->assetID);
    co_await bound(keepingFailure(std::move(cancelling), failure));
    // The run may still be going on, so its state and observation stay untouched.
    if (failure)
        co_return false;
    // Awaited, so the host has handled the release before true is returned, unless another finish
    // was already under way.
    co_await bound(finish(found->designID, failedWith(GroundedRunState::stoppedMessage), Reason::released));
    co_return true;
}

// Lets callers that cannot or need not wait end a run. The phase is captured by value because the
// caller's may be gone when the task runs.
void GroundedDesignCoordinator::finishLater(const QUuid& designID, Phase phase, ServiceCommandReleaseRunReason reason)
{
    detach(this, [this, designID, phase = std::move(phase), reason](Bound bound) {
        return bound(finish(designID, phase, reason));
    }, QStringLiteral("GroundedDesignCoordinator"));
}

// Everything before the release happens at once, so a second finish of the design sees it begun.
QCoro::Task<void> GroundedDesignCoordinator::finish(QUuid designID, Phase phase, ServiceCommandReleaseRunReason reason)
{
    // The first caller decides the phase and reason. Ids are never taken out of this set, and
    // start makes a new UUID for each run, so a design is released at most once from here.
    if (!finishing_.insert(designID).second)
        co_return;
    const auto found = runs_.find(designID);
    // A run that failed before the backend acknowledged it has no asset id and was never observed.
    if (found != runs_.end() && found->second.assetID) {
        observer_.stopObserving(*found->second.assetID);
        observed_.erase(*found->second.assetID);
    }
    staleChecks_.erase(designID);
    change(designID, [&](GroundedRunState& run) { run.phase = std::move(phase); });
    // The release comes last, since it may suspend: by now the run is terminal, unobserved and
    // without a stale check.
    auto releasing = host_.releaseRun(designID, reason);
    co_await std::move(releasing);
}

void GroundedDesignCoordinator::markCodebaseLost(const QUuid& designID)
{
    // Once finish has begun, the end of the design on the host is expected and is not shown as a
    // loss.
    if (!isLive(designID) || finishing_.contains(designID))
        return;
    change(designID, [](GroundedRunState& run) { run.lostCodebase = true; });
}

} // namespace keldra
