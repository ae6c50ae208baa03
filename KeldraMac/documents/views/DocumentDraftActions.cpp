/*
 * Runs what a user can do to a backend-written draft as coroutines that wait on a request and then
 * publish the outcome through changed(). The document itself comes from the row follower, while
 * loadDraftOrigin reads the task, action and thread it came from; writeAgain passes those ids on
 * when it looks for its target. A failure that is to be shown becomes a sentence in error_. A
 * successful archive or dismissal goes into overrides_, which the menu and the title row combine
 * with the document's own outcome. Rewrites end by opening a tab, trashing by closing one.
 */
#include "documents/views/DocumentDraftActions.h"

#include "actions/ActionDrafts.h"
#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "api/catalog/GenerationEndpoints.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationRefusal.h"
#include "app/AccountState.h"
#include "app/AppState.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "documents/DocumentRowFollower.h"
#include "documents/DocumentTabState.h"
#include "storage/AppDatabase.h"
#include "sync/ShapeSyncManager.h"

#include <QUuid>

namespace keldra {

namespace {

// Gives null when there is no sync manager or it has no database; callers hand that null on to
// ActionDrafts as it is.
std::shared_ptr<DatabasePool> draftActionsPool(const std::shared_ptr<ShapeSyncManager>& sync)
{
    return sync && sync->database() ? sync->database()->dbQueue() : nullptr;
}

// The client is taken by value because the endpoints object is built on a reference to it: the
// coroutine frame then keeps both alive until the request ends.
QCoro::Task<void> generateDocument(std::shared_ptr<APIClient> client, AssetGenerateRequest request)
{
    const GenerationEndpoints generation(*client);
    auto generating = generation.generateAsset(std::move(request));
    co_await std::move(generating);
}

} // namespace

// The follower is held by reference and has to outlive this object. The app state and the client
// may be null, so the public actions check for them before use.
DocumentDraftActions::DocumentDraftActions(DocumentRowFollower& follower, QString tabId, AppState* appState,
                                           std::shared_ptr<APIClient> client, std::shared_ptr<ShapeSyncManager> sync,
                                           QObject* parent)
    : QObject(parent)
    , follower_(follower)
    , tabId_(std::move(tabId))
    , appState_(appState)
    , client_(std::move(client))
    , sync_(std::move(sync))
{
}

void DocumentDraftActions::clearError()
{
    error_.reset();
    emit changed();
}

void DocumentDraftActions::fail(QString message)
{
    error_ = std::move(message);
    emit changed();
}

QCoro::Task<void> DocumentDraftActions::loadDraftOrigin()
{
    // The overrides go first, even without a client, so that choices recorded earlier do not
    // colour the notice while the row is being read.
    overrides_ = {};
    emit changed();
    if (!client_)
        co_return;
    // Members are written after the wait, so the wait goes through a Bound made for this object.
    // The other actions follow the same pattern.
    const Bound bound(this);
    std::optional<ActionDraft> draft;
    // The lambda captures nothing: a coroutine's parameters are kept in its frame, while captures
    // would stay behind in the lambda object. The result comes back through the reference to the
    // local above.
    auto reading = [](QString id, std::shared_ptr<DatabasePool> pool, std::optional<ActionDraft>& into) -> QCoro::Task<void> {
        into = co_await ActionDrafts::draft(std::move(id), std::move(pool));
    };
    co_await bound(reading(follower_.assetId(), draftActionsPool(sync_), draft));
    // All four origin fields are replaced from one row before changed() goes out, so listeners
    // don't see the task of one draft beside the thread of another. No row empties them all.
    originTaskId_ = draft ? draft->taskId : std::nullopt;
    originActionId_ = draft ? draft->actionId : std::nullopt;
    hasOrigin_ = draft.has_value();
    originThreadId_ = draft ? draft->threadId : std::nullopt;
    emit changed();
}

QCoro::Task<void> DocumentDraftActions::stopWriting()
{
    if (!client_)
        co_return;
    const Bound bound(this);
    std::exception_ptr failure;
    auto cancelling = [](std::shared_ptr<APIClient> client, QString id) -> QCoro::Task<void> {
        co_await DocumentEndpoints(*client).cancelAssetGeneration(std::move(id));
    };
    co_await bound(keepingFailure(cancelling(client_, follower_.assetId()), failure));
    if (failure)
        fail(tr("Couldn't stop it. Try again."));
}

// Stores the step in a copy of the map and puts it back: a second step for the same task replaces
// the first, while steps of other tasks stay. This happens before the tab opens, so the plan can
// find its step from the start. The caller must have checked appState_.
void DocumentDraftActions::openPlan(const QString& taskId, const QString& actionId)
{
    std::map<QString, QString> steps = appState_->account().pendingPlanSteps();
    steps[taskId] = actionId;
    appState_->account().setPendingPlanSteps(std::move(steps));
    const auto& asset = follower_.state().asset();
    appState_->openTab(MacSection::tasks, taskId, asset ? asset->title : QString(), MacViewHint::plan);
}

QCoro::Task<void> DocumentDraftActions::writeAgain()
{
    const auto& asset = follower_.state().asset();
    if (!client_ || !appState_ || !asset)
        co_return;
    const auto target = rewriteTarget(*asset, originTaskId_, originActionId_);
    if (!target)
        co_return;
    // A grounded draft is taken to its plan step instead of being generated from here.
    if (follower_.draftIsGrounded()) {
        openPlan(target->first, target->second);
        co_return;
    }
    AssetGenerateRequest request;
    // The id is chosen here, before the request, so the new document can be opened even when the
    // stream breaks off.
    request.assetId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    request.taskId = target->first;
    request.actionId = target->second;
    request.actionType = asset->data && asset->data->actionType ? *asset->data->actionType : QString();
    request.actionTitle = asset->title;
    // Copied before the request is moved away and before the wait, during which the follower's
    // document may change under the reference.
    const QString newId = request.assetId;
    const QString title = asset->title;
    const Bound bound(this);
    std::exception_ptr failure;
    co_await bound(keepingFailure(generateDocument(client_, std::move(request)), failure));
    try {
        // Rethrown to sort the failure by type: a refusal shows its own message, an ended stream
        // falls through to opening the tab, and other exceptions stop with a general sentence. The
        // general handler has to stay last, as it would also take any type derived from it.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AssetGenerationRefusal& refusal) {
        fail(refusal.message());
        co_return;
    } catch (const AssetGenerationError&) {
        // The stream ended early, yet the document is being written: open it all the same.
    } catch (const std::exception&) {
        fail(tr("Couldn't write it again. Try again."));
        co_return;
    }
    appState_->openTab(MacSection::write, newId, title, MacViewHint::default_);
}

QCoro::Task<void> DocumentDraftActions::startDesign()
{
    if (!client_ || !appState_)
        co_return;
    const Bound bound(this);
    std::optional<DraftRewriteResult> result;
    std::exception_ptr failure;
    auto rewriting = [](std::shared_ptr<APIClient> client, QString id, std::optional<DraftRewriteResult>& into) -> QCoro::Task<void> {
        into = co_await DocumentEndpoints(*client).rewriteAsset(std::move(id), QStringLiteral("design"));
    };
    co_await bound(keepingFailure(rewriting(client_, follower_.assetId(), result), failure));
    // An answer without a result counts as a failure too, since the plan can't be opened without
    // its task and action.
    if (failure || !result) {
        fail(tr("Couldn't start a design from this. Try again."));
        co_return;
    }
    openPlan(result->taskId, result->actionId);
}

QCoro::Task<void> DocumentDraftActions::setDraftArchived(bool archived)
{
    if (!client_)
        co_return;
    const Bound bound(this);
    std::exception_ptr failure;
    auto changing = archived ? ActionDrafts::archive(follower_.assetId(), client_, draftActionsPool(sync_))
                             : ActionDrafts::unarchive(follower_.assetId(), client_, draftActionsPool(sync_));
    co_await bound(keepingFailure(std::move(changing), failure));
    if (failure) {
        fail(archived ? tr("Couldn't archive the draft. Try again.") : tr("Couldn't move the draft back. Try again."));
        co_return;
    }
    // Set after the request has succeeded, so a failure leaves the menu's choice between archiving
    // and moving back as it was.
    overrides_.archived = archived;
    emit changed();
}

QCoro::Task<void> DocumentDraftActions::dismissOutdatedNotice(AssetDraftOutdated outdated)
{
    if (!client_)
        co_return;
    const Bound bound(this);
    std::exception_ptr failure;
    auto dismissing = ActionDrafts::dismissOutdated(follower_.assetId(), client_, draftActionsPool(sync_));
    co_await bound(keepingFailure(std::move(dismissing), failure));
    if (failure) {
        fail(tr("Couldn't dismiss that. Try again."));
        co_return;
    }
    // Keeps the id of the message instead of a plain flag, which ties the dismissal to that one
    // message.
    overrides_.dismissedMessageId = outdated.gmailMessageId;
    emit changed();
}

QCoro::Task<void> DocumentDraftActions::trashDocument()
{
    // Copied because it is needed again after the wait. Without a client no request is made and
    // just the tab closes.
    const QString id = follower_.assetId();
    if (client_) {
        const Bound bound(this);
        std::exception_ptr failure;
        auto deleting = [](std::shared_ptr<APIClient> client, QString asset) -> QCoro::Task<void> {
            co_await DocumentEndpoints(*client).deleteAsset(std::move(asset));
        };
        co_await bound(keepingFailure(deleting(client_, id), failure));
    }
    // Comes last, since closing the tab can take down the screen that owns this object.
    if (appState_)
        appState_->closeTab(tabId_, MacSection::write, id);
}

} // namespace keldra
