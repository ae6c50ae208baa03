/*
 * Runs codebase designs on a remote worker and keeps what each step shows about them. A start
 * refreshes the worker list, checks the worker chosen for the step, asks for the design and then
 * follows the asset it named. Updates from the watcher become progress lines until one is no
 * longer running, which ends the watch. The choice, line, followed asset and stop problem are held
 * in separate maps under the step's key, and changed tells views to read them again.
 */
#include "codebase/RemoteCodebaseDesigns.h"

#include "api/APIError.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationRefusal.h"
#include "codebase/RemoteWorkerText.h"
#include "codebase/SyncedRemoteRunWatcher.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/ErrorAs.h"
#include "storage/ContentDigest.h"

#include <QPointer>

#include <algorithm>

namespace keldra {

namespace {

CodebaseStepProgress runningLine(QString summary, bool canStop)
{
    CodebaseStepProgress line;
    line.summary = std::move(summary);
    line.isRunning = true;
    line.canStop = canStop;
    return line;
}

} // namespace

// The pointer leads into this value, so it holds only until the workers are next replaced; read it
// again after a wait. It is null while the list is unavailable, failed or otherwise not loaded.
const std::vector<CodebaseWorker>* RemoteCodebaseDesigns::Workers::loaded() const
{
    const auto* list = std::get_if<Loaded>(&value);
    return list ? &list->list : nullptr;
}

RemoteCodebaseDesigns::RemoteCodebaseDesigns(Collaborators collaborators, QObject* parent)
    : QObject(parent), parts_(std::move(collaborators))
{
}

RemoteCodebaseDesigns::~RemoteCodebaseDesigns() = default;

// Returns null unless the setting is on, so a caller must be ready to go without this object. The
// lister, starter and canceller are all made from the same client.
std::unique_ptr<RemoteCodebaseDesigns> RemoteCodebaseDesigns::makeIfChosen(
    const Defaults& defaults, std::shared_ptr<APIClient> client, std::function<std::shared_ptr<ShapeSyncManager>()> sync)
{
    if (!defaults.boolValue(onWorkerKey))
        return nullptr;
    return std::make_unique<RemoteCodebaseDesigns>(Collaborators{makeCodebaseWorkerListing(client),
                                                                 makeRemoteDesignStarting(client),
                                                                 std::make_shared<SyncedRemoteRunWatcher>(std::move(sync)),
                                                                 makeRemoteDraftCancelling(client)});
}

void RemoteCodebaseDesigns::setWorkers(Workers workers)
{
    // A refresh that brings the same list back emits nothing.
    if (workers_ == workers)
        return;
    workers_ = std::move(workers);
    emit changed();
}

void RemoteCodebaseDesigns::setRun(const QString& stepKey, std::optional<CodebaseStepProgress> line)
{
    const auto found = runs_.find(stepKey);
    // An equal line, or a removal with nothing stored, returns without emitting changed, so
    // repeated updates stay quiet. Past this check a missing line means that an entry was found,
    // which is what makes the erase by iterator below valid. The two setters that follow keep the
    // same rule.
    if (line ? (found != runs_.end() && found->second == *line) : found == runs_.end())
        return;
    if (line)
        runs_[stepKey] = std::move(*line);
    else
        runs_.erase(found);
    emit changed();
}

void RemoteCodebaseDesigns::setWatching(const QString& stepKey, std::optional<QString> assetID)
{
    const auto found = watching_.find(stepKey);
    if (assetID ? (found != watching_.end() && found->second == *assetID) : found == watching_.end())
        return;
    if (assetID)
        watching_[stepKey] = std::move(*assetID);
    else
        watching_.erase(found);
    emit changed();
}

void RemoteCodebaseDesigns::setStopProblem(const QString& stepKey, std::optional<QString> problem)
{
    const auto found = stopProblem_.find(stepKey);
    if (problem ? (found != stopProblem_.end() && found->second == *problem) : found == stopProblem_.end())
        return;
    if (problem)
        stopProblem_[stepKey] = std::move(*problem);
    else
        stopProblem_.erase(found);
    emit changed();
}

std::vector<CodebaseWorker> RemoteCodebaseDesigns::ordered(std::vector<CodebaseWorker> workers)
{
    // Newest heartbeat first, and workers without one last. With heartbeats at 10:05, none and
    // 10:07 the order becomes 10:07, 10:05, none. Two workers without a heartbeat compare as
    // equal, and the stable sort leaves them in the order they were listed.
    std::stable_sort(workers.begin(), workers.end(), [](const CodebaseWorker& a, const CodebaseWorker& b) {
        const std::optional<Timestamp> left = lastHeartbeat(a);
        const std::optional<Timestamp> right = lastHeartbeat(b);
        return left && (!right || *left > *right);
    });
    return workers;
}

QString RemoteCodebaseDesigns::shortSentence(const std::exception_ptr& error)
{
    return userFacingMessage(error, describe(error));
}

QCoro::Task<void> RemoteCodebaseDesigns::refreshWorkers(std::stop_token stop)
{
    const Bound bound(this);
    // The outer optional is empty until the call has succeeded; the inner one is empty when the
    // call succeeded but gave no list, which is shown as unavailable and not as an empty list.
    std::optional<std::optional<std::vector<CodebaseWorker>>> listed;
    std::exception_ptr failure;
    co_await bound(keepingFailure(parts_.lister->codebaseWorkers(), listed, failure));
    // A cancelled refresh leaves the workers as they were, since it says nothing about them.
    if (stop.stop_requested() || (failure && isCancellation(failure)))
        co_return;
    if (failure)
        setWorkers({Workers::Failed{shortSentence(failure)}});
    else if (*listed)
        setWorkers({Workers::Loaded{ordered(std::move(**listed))}});
    else
        setWorkers({Workers::Unavailable{}});
}

// Changes the choice for the next start; a run already followed goes on with its own worker.
// Unlike the setters above, this emits changed even when the choice is the same.
void RemoteCodebaseDesigns::select(std::optional<QString> workerID, const QString& stepKey)
{
    if (workerID)
        selections_[stepKey] = *workerID;
    else
        selections_.erase(stepKey);
    emit changed();
}

std::optional<QString> RemoteCodebaseDesigns::pauseMessage(const CodebaseWorker& worker)
{
    // Any other status does not block a start here.
    if (worker.status != QLatin1String("paused"))
        return std::nullopt;
    if (worker.pauseReason == QLatin1String("checkout_changed"))
        return worker.label + QStringLiteral(
            "'s checkout changed since it was connected. Restart `keldra worker serve` there, then try again.");
    return worker.label + QStringLiteral(" is paused.");
}

// The worker chosen when the step asked is the one looked for after the refresh.
QCoro::Task<CodebaseDraftStart> RemoteCodebaseDesigns::startDraft(CodebaseStepContext context)
{
    const Bound bound(this);
    const QString key = context.stepKey();
    const auto run = runs_.find(key);
    const auto followed = watching_.find(key);
    // Both are needed. A finished line stays in runs_ after its watch has ended, and it must not
    // keep the step from starting again.
    if (run != runs_.end() && run->second.isRunning && followed != watching_.end())
        co_return CodebaseDraftStart{CodebaseDraftStart::Started{followed->second}};
    const auto chosen = selections_.find(key);
    if (chosen == selections_.end())
        co_return CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}};
    // Copied before the wait, because selections_ may change while the workers are refreshed.
    const QString workerID = chosen->second;
    co_await bound(refreshWorkers());
    const std::vector<CodebaseWorker>* list = workers_.loaded();
    // The empty iterator is a placeholder for a missing list; the check below tests the list
    // first, so it is never compared.
    const auto worker = list ? std::find_if(list->begin(), list->end(), [&](const auto& w) { return w.id == workerID; })
                             : std::vector<CodebaseWorker>::const_iterator{};
    if (!list || worker == list->end()) {
        // The choice is dropped, so that the next start reports NotGrounded unless another worker
        // is chosen first.
        select(std::nullopt, key);
        co_return CodebaseDraftStart{CodebaseDraftStart::Blocked{goneMessage}};
    }
    if (const std::optional<QString> paused = pauseMessage(*worker))
        co_return CodebaseDraftStart{CodebaseDraftStart::Blocked{*paused}};
    // The worker is passed as a copy: generate may refresh the workers itself, which replaces the
    // list this iterator points into.
    auto generating = generate(std::move(context), *worker);
    co_return co_await bound(std::move(generating));
}

QCoro::Task<CodebaseDraftStart> RemoteCodebaseDesigns::generate(CodebaseStepContext context, CodebaseWorker worker)
{
    const Bound bound(this);
    const QString key = context.stepKey();
    // The id is made on this side, so that there is an asset to follow even when the start breaks
    // off before one is named.
    const QString proposed = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // It cannot be stopped yet: stop finds its asset in watching_, which is filled once the start
    // is answered.
    setRun(key, runningLine(QStringLiteral("Starting the design…"), false));
    AssetGenerateRequest request{proposed, context.taskID, context.actionID, context.actionType, context.actionTitle,
                                 context.prompt, std::nullopt, std::nullopt,
                                 CodebaseGenerationContext{worker.id, worker.currentReading,
                                                           contentDigest(context.actionID, context.stanceOption,
                                                                         context.stanceText)}};
    std::optional<AssetGenerationAcknowledgment> acknowledged;
    std::exception_ptr failure;
    co_await bound(keepingFailure(parts_.starter->generateAsset(std::move(request)), acknowledged, failure));
    // There is nothing to follow for a finished draft, so the starting line is removed and the
    // draft is handed back.
    if (acknowledged && acknowledged->alreadyFinished) {
        setRun(key, std::nullopt);
        co_return CodebaseDraftStart{CodebaseDraftStart::ExistingDraft{acknowledged->assetID}};
    }
    const std::optional<AssetGenerationError> unconfirmed = errorAs<AssetGenerationError>(failure);
    if (acknowledged || unconfirmed) {
        // A stream that ended early may still have started the run: follow what it named.
        const QString assetID = acknowledged ? acknowledged->assetID : unconfirmed->assetID().value_or(proposed);
        watch(assetID, key, worker.label);
        co_return CodebaseDraftStart{CodebaseDraftStart::Started{assetID}};
    }
    // Nothing was started, so the line goes and the reason travels in the result instead.
    setRun(key, std::nullopt);
    const std::optional<AssetGenerationRefusal> refusal = errorAs<AssetGenerationRefusal>(failure);
    if (!refusal)
        co_return CodebaseDraftStart{CodebaseDraftStart::Blocked{shortSentence(failure)}};
    // The reading sent with the request no longer held, so the workers are listed again before the
    // refusal is returned.
    if (refusal->code() == QLatin1String("stale_binding"))
        co_await bound(refreshWorkers());
    co_return CodebaseDraftStart{CodebaseDraftStart::Blocked{refusal->message()}};
}

void RemoteCodebaseDesigns::watch(QString assetID, QString stepKey, QString workerName)
{
    // A step follows one asset at a time; without this the earlier asset's updates would go on
    // writing to the same line.
    if (const auto followed = watching_.find(stepKey); followed != watching_.end())
        parts_.watcher->stopWatching(followed->second);
    // Both entries are set before the watcher is asked, so that they cannot overwrite what a first
    // update writes, however early it comes.
    setWatching(stepKey, assetID);
    setRun(stepKey, runningLine(QStringLiteral("Checking the code…"), false));
    // The callback may run after this object is gone; the guarded pointer is null by then and the
    // update is dropped.
    QPointer<RemoteCodebaseDesigns> self(this);
    parts_.watcher->watch(assetID, [self, assetID, workerName, stepKey](AssetRunUpdate update) {
        if (self)
            self->handleUpdate(update, assetID, workerName, stepKey);
    });
}

// The texts are the watch callback's own: copies, since stopping the watch destroys that callback.
void RemoteCodebaseDesigns::handleUpdate(const AssetRunUpdate& update, QString assetID, QString workerName, QString stepKey)
{
    CodebaseStepProgress line = stepProgress(update.status, update.progress, assetID, workerName);
    const bool running = line.isRunning;
    setRun(stepKey, std::move(line));
    // The last line stays in runs_ so that the step can show how the run ended; just the watch is
    // taken down.
    if (running)
        return;
    parts_.watcher->stopWatching(assetID);
    setWatching(stepKey, std::nullopt);
}

// Reads a row's status first and its progress second. Done and failed are final; any other status,
// or none at all, counts as still running, so that a row that has not arrived yet does not end the
// watch.
CodebaseStepProgress RemoteCodebaseDesigns::stepProgress(const std::optional<QString>& status,
                                                        const std::optional<WorkflowProgressData>& progress,
                                                        const QString& assetID, const QString& workerName)
{
    CodebaseStepProgress line;
    if (status == QLatin1String("done")) {
        line.summary = QStringLiteral("Written.");
        line.finishedAssetID = assetID;
        return line;
    }
    if (status == QLatin1String("failed")) {
        line.isIncomplete = true;
        // A stop arrives as a failed status with this phase. It is marked as stopped and leaves
        // failure empty, so that it does not read as an error.
        if (progress && progress->phase == QLatin1String("stopped")) {
            line.summary = QStringLiteral("Stopped. You can write it again.");
            line.wasStopped = true;
            return line;
        }
        line.summary = progress && progress->error ? *progress->error : QStringLiteral("The design did not finish.");
        line.failure = line.summary;
        return line;
    }
    const std::optional<QString> stage = progress ? progress->stage : std::nullopt;
    // A stage that matches can come only from a progress that is present, which is why progress is
    // dereferenced here without a check.
    if (stage == QLatin1String("waiting_for_computer"))
        return runningLine(QStringLiteral("Waiting for ") + progress->workerLabel.value_or(workerName) +
                               QStringLiteral(" to answer…"), true);
    if (stage == QLatin1String("writing"))
        return runningLine(QStringLiteral("Writing the design…"), true);
    QString answered;
    // With 2 of 5 questions answered the line reads "Checking the code (2 of 5 answered)…". A
    // missing answered count reads as 0, and with no questions asked the count is left out.
    if (progress && progress->asked && *progress->asked >= 1)
        answered = QStringLiteral(" (%1 of %2 answered)").arg(progress->answered.value_or(0)).arg(*progress->asked);
    return runningLine(QStringLiteral("Checking the code") + answered + QStringLiteral("…"), true);
}

void RemoteCodebaseDesigns::resume(const CodebaseStepContext& context)
{
    const QString key = context.stepKey();
    // A line of either kind, running or finished, means that the step is already known here, and
    // looking again would replace it.
    if (runs_.contains(key))
        return;
    // The watcher does not give the worker's name along with the asset, so a general wording
    // stands in until the progress carries a label.
    if (const std::optional<QString> active = parts_.watcher->activeAssetID(context.taskID, context.actionID))
        watch(*active, key, QStringLiteral("your computer"));
}

// A stop that went through shows once the row says so; only a failed one is told here.
QCoro::Task<void> RemoteCodebaseDesigns::stop(QString stepKey)
{
    const Bound bound(this);
    const auto followed = watching_.find(stepKey);
    // Without a followed asset there is nothing to cancel, and an earlier stop problem is left as
    // it is.
    if (followed == watching_.end())
        co_return;
    std::exception_ptr failure;
    co_await bound(keepingFailure(parts_.canceller->cancelAssetGeneration(followed->second), failure));
    // A stop that was accepted also clears the message of an earlier failed one.
    setStopProblem(stepKey, failure ? std::optional(stopFailedMessage) : std::nullopt);
}

QWidget* RemoteCodebaseDesigns::stepSection(const CodebaseStepContext& context, QWidget* parent)
{
    // Null when no view is registered for the section, so the caller must check.
    return viewFactory().stepSection ? viewFactory().stepSection(*this, context, parent) : nullptr;
}

bool RemoteCodebaseDesigns::usesCodebase(const QString& stepKey) const
{
    const auto run = runs_.find(stepKey);
    // A running design counts even after its choice was cleared; a finished one counts only while
    // a worker is still chosen.
    return selections_.contains(stepKey) || (run != runs_.end() && run->second.isRunning);
}

std::optional<CodebaseStepProgress> RemoteCodebaseDesigns::progress(const QString& stepKey) const
{
    const auto run = runs_.find(stepKey);
    return run == runs_.end() ? std::nullopt : std::optional(run->second);
}

void RemoteCodebaseDesigns::whenStepsChange(QObject* context, std::function<void()> changed)
{
    // The connection ends when context is destroyed, so the callback may use what context owns.
    connect(this, &RemoteCodebaseDesigns::changed, context, std::move(changed));
}

QWidget* RemoteCodebaseDesigns::packetDocument(const QString& assetID, const QString& revision, QWidget* classic)
{
    // Falls back to the classic widget, so that the document is still shown when no view is
    // registered.
    return viewFactory().packetDocument ? viewFactory().packetDocument(*this, assetID, revision, classic) : classic;
}

} // namespace keldra
