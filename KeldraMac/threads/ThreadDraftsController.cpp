/*
 * Keeps the list of drafts for the screens and runs archiving and deletion as detached tasks that
 * report back through changed(). The screens read filtered copies of drafts_, and removedDraftIds_
 * hides a draft from them as soon as its deletion starts. Archive and delete failures share one
 * error text.
 */
#include "threads/ThreadDraftsController.h"

#include "actions/ActionDrafts.h"
#include "api/APIError.h"
#include "core/Detached.h"

namespace keldra {

namespace {

const QString draftsTag = QStringLiteral("ThreadDrafts");

} // namespace

ThreadDraftsController::ThreadDraftsController(std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool,
                                               CloseDraftTabs closeDraftTabs, QObject* parent)
    : QObject(parent), client_(std::move(client)), pool_(std::move(pool)), closeDraftTabs_(std::move(closeDraftTabs))
{
}

void ThreadDraftsController::setDrafts(std::vector<ActionDraft> drafts)
{
    // An equal list emits nothing, which spares the screens a redraw.
    if (drafts_ == drafts)
        return;
    drafts_ = std::move(drafts);
    emit changed();
}

std::vector<ActionDraft> ThreadDraftsController::visibleDrafts(bool wantSent) const
{
    std::vector<ActionDraft> visible;
    for (const ActionDraft& draft : drafts_) {
        // Any state other than active counts as sent, so a draft is in exactly one of the two
        // lists unless it was removed.
        const bool isSent = draft.listState != DraftListState::active;
        if (isSent == wantSent && !removedDraftIds_.contains(draft.id))
            visible.push_back(draft);
    }
    return visible;
}

std::vector<ActionDraft> ThreadDraftsController::activeDrafts() const
{
    return visibleDrafts(false);
}

std::vector<ActionDraft> ThreadDraftsController::sentDrafts() const
{
    return visibleDrafts(true);
}

void ThreadDraftsController::setDraftDeleteError(std::optional<QString> error)
{
    draftDeleteError_ = std::move(error);
    emit changed();
}

void ThreadDraftsController::setDraftArchived(const ActionDraft& draft, bool archived)
{
    if (!client_)
        return;
    // The screens redraw as the error clears, and the draft may live in what they drop.
    const QString id = draft.id;
    setDraftDeleteError(std::nullopt);
    detach(
        this,
        [this, id, archived, client = client_, pool = pool_](Bound bound) -> QCoro::Task<void> {
            std::exception_ptr failure;
            auto change = archived ? ActionDrafts::archive(id, client, pool) : ActionDrafts::unarchive(id, client, pool);
            co_await bound(keepingFailure(std::move(change), failure));
            // Success leaves drafts_ alone; the draft changes lists when setDrafts brings its new
            // state.
            if (failure && !isCancellation(failure))
                setDraftDeleteError(archived ? archiveFailedText : moveBackFailedText);
        },
        draftsTag);
}

void ThreadDraftsController::trashDraft(const ActionDraft& draft)
{
    if (!client_)
        return;
    const QString id = draft.id;
    // Reset directly, not through setDraftDeleteError, so that clearing the error and hiding the
    // draft reach the screens in one changed().
    draftDeleteError_.reset();
    removedDraftIds_.insert(id);
    emit changed();
    detach(
        this,
        [this, id, client = client_, pool = pool_](Bound bound) -> QCoro::Task<void> {
            std::exception_ptr failure;
            auto deletion = ActionDrafts::delete_(id, client, pool);
            co_await bound(keepingFailure(std::move(deletion), failure));
            if (!failure) {
                if (closeDraftTabs_)
                    closeDraftTabs_(id);
                // The id stays in removedDraftIds_, so a list that still holds the deleted draft
                // does not bring it back.
                co_return;
            }
            // Makes the draft visible again. Both branches below emit changed() once, since
            // setDraftDeleteError emits it itself.
            removedDraftIds_.remove(id);
            if (isCancellation(failure))
                emit changed();
            else
                setDraftDeleteError(deleteFailedText);
        },
        draftsTag);
}

} // namespace keldra
