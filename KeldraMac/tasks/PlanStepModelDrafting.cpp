// A step's write: the email through its action surface, a document by the backend for an asset id
// chosen here, followed through that asset's synced row until it is done, failed or stopped.

#include "tasks/PlanStepModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "api/catalog/GenerationEndpoints.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationRefusal.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "documents/DraftRun.h"
#include "sync/ProcessingStatusObserver.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/TaskActionTypeStyle.h"

#include <QTimer>
#include <QUuid>
#include <utility>

namespace keldra {

namespace {

const QString assetTable = QStringLiteral("asset");

} // namespace

QString PlanStepModel::writeFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AssetGenerationRefusal& refusal) {
        return refusal.message();
    } catch (const APIError& apiError) {
        return apiError.userSentence();
    } catch (const Error& other) {
        return other.userMessage();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return tr("Something went wrong. Please try again.");
    }
}

void PlanStepModel::performPrimaryAction()
{
    if (resolvedAssetId_) {
        openDraftAfterSaves(*resolvedAssetId_);
        return;
    }
    if (isExecutingAction_)
        return;
    setExecuting(true);
    setLoadError(std::nullopt);
    detach(this, [this](Bound bound) { return bound(runPrimaryAction()); }, QStringLiteral("PlanStepModel"));
}

// Opening the draft takes the step away, and a save still under way with it: an edit made a moment
// before reaches the backend first.
void PlanStepModel::openDraftAfterSaves(const QString& assetId)
{
    const bool saving = ownWords_.isWaiting() || (saveTail_ && !saveTail_->isFinished());
    if (!saving) {
        inputs_.onOpenDraft(assetId);
        return;
    }
    // One wait, however often Open is pressed; a save that failed keeps the step and its edit.
    if (std::exchange(openingDraft_, true))
        return;
    detach(this, [this, assetId](Bound bound) -> QCoro::Task<void> {
        co_await bound(finishSaves());
        openingDraft_ = false;
        if (!stepSaveError_)
            inputs_.onOpenDraft(assetId);
    }, QStringLiteral("PlanStepModel"));
}

QCoro::Task<void> PlanStepModel::runPrimaryAction()
{
    // The write is made from what the backend holds: every edit, own words typed a moment ago too.
    co_await Bound(this)(finishSaves());
    if (effectiveAction().type != TaskActionType::email) {
        co_await Bound(this)(writeGrounded());
        co_return;
    }
    co_await Bound(this)(writeEmail());
}

QCoro::Task<void> PlanStepModel::writeEmail()
{
    if (!surface_ || !surface_->isEmailDraftSurface()) {
        loadError_ = tr("Keldra can't prepare this email here yet.");
        setExecuting(false);
        co_return;
    }
    // The own words are what the email should say; a picked approach is already the step's stance.
    const QString note = pickedStance_ ? QString() : stanceText_;
    co_await Bound(this)(surface_->writeEmailDraft(note));
    if (const std::optional<QString> opened = surface_->openedDraftAssetId()) {
        resolvedAssetId_ = opened;
        inputs_.onOpenDraft(*opened);
    } else if (surface_->errorMessage()) {
        loadError_ = surface_->errorMessage();
    }
    setExecuting(false);
}

CodebaseStepContext PlanStepModel::codebaseContext() const
{
    const TaskPlanAction action = effectiveAction();
    return {inputs_.taskId, action.id, task_action_type::toRaw(action.type), action.title, promptPayload(),
            pickedStance_, stanceText_, task_action_type::displayName(action.type).toLower()};
}

// Only a step of a plan whose backend allows a look at the code, and that the host has a folder
// for, is written from it.
bool PlanStepModel::writesFromCodebase() const
{
    return inputs_.codebase && !inputs_.mini && investigationAllowed_ && inputs_.codebase->usesCodebase(stepKey());
}

// A grounded draft is followed by the step's codebase row, which offers Stop, and by the step's
// codebase progress, which opens the document once the run has written it.
QCoro::Task<void> PlanStepModel::writeGrounded()
{
    if (!writesFromCodebase()) {
        writeDocument();
        co_return;
    }
    auto starting = inputs_.codebase->startDraft(codebaseContext());
    const CodebaseDraftStart start = co_await Bound(this)(std::move(starting));
    if (std::holds_alternative<CodebaseDraftStart::NotGrounded>(start.value)) {
        writeDocument();
    } else if (std::holds_alternative<CodebaseDraftStart::Started>(start.value)) {
        // The step stays writing: its codebase progress ends the write.
        wasStopped_ = false;
        notify();
    } else if (const auto* existing = std::get_if<CodebaseDraftStart::ExistingDraft>(&start.value)) {
        resolvedAssetId_ = existing->assetID;
        setExecuting(false);
        inputs_.onOpenDraft(existing->assetID);
    } else if (const auto* blocked = std::get_if<CodebaseDraftStart::Blocked>(&start.value)) {
        loadError_ = blocked->message;
        setExecuting(false);
    }
}

void PlanStepModel::writeDocument()
{
    if (!deps_) {
        setExecuting(false);
        return;
    }
    const std::shared_ptr<ShapeSyncManager>& sync = deps_->shapeSyncManager;
    if (!sync || !sync->database()) {
        loadError_ = tr("Local sync unavailable");
        setExecuting(false);
        return;
    }
    const QString assetId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    writingAssetId_ = assetId;
    wasStopped_ = false;
    statusObserver_ = std::make_unique<ProcessingStatusObserver>(sync->database(), assetTable);
    sync->startDetailSync(assetTable, assetId);
    statusObserver_->start(assetId, [this](ProcessingStatusChange change) { return handleStatus(std::move(change)); });
    notify();
    detach(this, [this, request = generationRequest(assetId)](Bound bound) {
        return bound(sendGeneration(request));
    }, QStringLiteral("PlanStepModel"));
}

AssetGenerateRequest PlanStepModel::generationRequest(const QString& assetId) const
{
    const TaskPlanAction action = effectiveAction();
    AssetGenerateRequest request;
    request.assetId = assetId;
    request.taskId = inputs_.taskId;
    request.actionId = action.id;
    request.actionType = task_action_type::toRaw(action.type);
    request.actionTitle = action.title;
    request.prompt = promptPayload();
    return request;
}

QCoro::Task<void> PlanStepModel::sendGeneration(AssetGenerateRequest request)
{
    const APIClient client = deps_->apiClient->ownedBy(this);
    std::exception_ptr failure;
    std::optional<AssetGenerationAcknowledgment> acknowledged;
    auto generating = GenerationEndpoints(client).generateAsset(std::move(request));
    co_await Bound(this)(keepingFailure(std::move(generating), acknowledged, failure));
    if (!failure)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const AssetGenerationError&) {
        // The row decides the outcome.
        co_return;
    } catch (...) {
    }
    endFollowing();
    writingAssetId_.reset();
    loadError_ = writeFailureText(failure);
    setExecuting(false);
}

QCoro::Task<void> PlanStepModel::handleStatus(ProcessingStatusChange change)
{
    const DraftRun run(change.status, change.progress);
    if (run.kind == DraftRun::Kind::stopped) {
        endFollowing();
        writingAssetId_.reset();
        wasStopped_ = true;
        setExecuting(false);
        co_return;
    }
    if (!change.status)
        co_return;
    if (*change.status == u"done") {
        endFollowing();
        writingAssetId_.reset();
        resolvedAssetId_ = change.id;
        setExecuting(false);
        inputs_.onOpenDraft(change.id);
    } else if (*change.status == u"failed") {
        endFollowing();
        writingAssetId_.reset();
        loadError_ = run.message.value_or(tr("Action execution failed"));
        setExecuting(false);
    }
}

// Ends the observer and the row's detail sync; the observer itself may be reporting right now, so
// it goes once control is back in the event loop.
void PlanStepModel::endFollowing()
{
    if (!statusObserver_)
        return;
    statusObserver_->stop();
    if (deps_ && deps_->shapeSyncManager && writingAssetId_)
        deps_->shapeSyncManager->stopDetailSync(assetTable, *writingAssetId_);
    QTimer::singleShot(0, [gone = std::shared_ptr<ProcessingStatusObserver>(std::move(statusObserver_))] {});
}

void PlanStepModel::stopWriting()
{
    if (!writingAssetId_ || !deps_)
        return;
    detach(this, [this, assetId = *writingAssetId_](Bound bound) { return bound(sendCancel(assetId)); },
           QStringLiteral("PlanStepModel"));
}

QCoro::Task<void> PlanStepModel::sendCancel(QString assetId)
{
    const APIClient client = deps_->apiClient->ownedBy(this);
    std::exception_ptr failure;
    std::optional<DraftCancelResult> result;
    co_await Bound(this)(keepingFailure(DocumentEndpoints(client).cancelAssetGeneration(std::move(assetId)), result, failure));
    if (failure)
        setLoadError(tr("Keldra couldn't stop it. Try again."));
}

} // namespace keldra
