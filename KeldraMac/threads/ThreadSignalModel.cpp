/*
 * Shows a thumb or a saved target at once, sends it asynchronously, and takes the change back when
 * the send fails. Detail replies enter through apply, user actions through tap, save and
 * createUpdate. tap and save set the new state first, then hand send both that state and the one
 * before it. The private setters all report through the one changed signal, so a single call can
 * notify more than once.
 */
#include "threads/ThreadSignalModel.h"

#include "api/APIError.h"
#include "core/AssignChanged.h"
#include "core/Detached.h"

#include <QUuid>

namespace keldra {

namespace {

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Needs a captured exception, since rethrowing a null exception_ptr is undefined; callers rule out
// success first. An exception that is not an APIError answers false.
bool isMissingThread(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::serverError && error.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

} // namespace

ThreadSignalModel::ThreadSignalModel(QString threadId, std::shared_ptr<ThreadUpdatesServing> client,
                                     QObject* parent)
    : QObject(parent), threadId_(std::move(threadId)), client_(std::move(client))
{
}

void ThreadSignalModel::apply(const std::optional<APILatestItem>& latest,
                              const std::optional<APISuccessSignal>& signal, bool available)
{
    setIsUnavailable(!available);
    setLatest(latest);
    if (!latest) {
        setState(std::nullopt);
        return;
    }
    // A signal about an earlier item falls through to the checks below instead of being shown on
    // the latest one.
    if (signal && signal->itemRef == latest->ref) {
        setState(SuccessSignalState::from(*signal));
        return;
    }
    // This return is what keeps a thumb just given on the same item when a reply arrives that
    // carries no signal for it.
    if (state_ && state_->itemRef == latest->ref)
        return;
    setState(SuccessSignalState{latest->ref, std::nullopt, latest->kind, latest->ref, std::nullopt});
}

QCoro::Task<void> ThreadSignalModel::tap(SuccessSignalDirection direction)
{
    if (!state_)
        co_return;
    // Copied before setState replaces it, as send needs the state to go back to.
    std::optional<SuccessSignalState> previous = state_;
    SuccessSignalState::Tap tapped = state_->tap(direction);
    setState(tapped.next);
    setIsPanelOpen(tapped.openPanel);
    co_await send(std::move(tapped.next), std::move(previous));
}

QCoro::Task<void> ThreadSignalModel::save(std::optional<SuccessSignalTarget> target, QString detail)
{
    if (!state_)
        co_return;
    // Kind and ref are chosen by the same test, so they stay a matching pair.
    const SuccessSignalTargetKind kind = target ? target->kind : state_->targetKind;
    QString ref = target ? target->ref : state_->targetRef;
    std::optional<SuccessSignalState> previous = state_;
    SuccessSignalState next = state_->with(kind, std::move(ref), detail);
    setState(next);
    setIsPanelOpen(false);
    co_await send(std::move(next), std::move(previous));
}

QCoro::Task<void> ThreadSignalModel::send(SuccessSignalState next, std::optional<SuccessSignalState> previous)
{
    setError(std::nullopt);
    const Bound bound(this);
    // A copy held by the coroutine, so the client lives through the request without relying on
    // client_.
    const std::shared_ptr<ThreadUpdatesServing> client = client_;
    QString threadId = threadId_;
    SuccessSignalState sent = next;
    QString operationId = freshId();
    std::optional<std::optional<APISuccessSignal>> reply;
    std::exception_ptr failure;
    auto sending = client->sendThreadSignal(std::move(threadId), std::move(sent), std::move(operationId));
    co_await bound(keepingFailure(std::move(sending), reply, failure));
    // The reply's signal is not applied: the next detail reply carries the backend's view.
    if (!failure || isCancellation(failure))
        co_return;
    // Comes before the comparison below, so a 404 marks the model unavailable even when the state
    // has moved on.
    if (isMissingThread(failure))
        setIsUnavailable(true);
    // A newer change since this request began is never overwritten by its failure.
    if (state_ != next)
        co_return;
    // Reached only while the state equals the one sent. If the user taps again during the request
    // and the state differs, the later choice stays and no error text appears for this request.
    setState(std::move(previous));
    setIsPanelOpen(false);
    setError(saveFailedText);
}

QCoro::Task<std::optional<QString>> ThreadSignalModel::createUpdate()
{
    if (isCreatingUpdate_)
        co_return std::nullopt;
    // Set before the first co_await, so a second call during the request stops at the guard above.
    setIsCreatingUpdate(true);
    setError(std::nullopt);

    const Bound bound(this);
    const std::shared_ptr<ThreadUpdatesServing> client = client_;
    QString threadId = threadId_;
    QString noteId = freshId();
    QString operationId = freshId();
    std::optional<CreatedThreadUpdate> reply;
    std::exception_ptr failure;
    auto creating = client->createThreadUpdate(std::move(threadId), std::move(noteId), std::move(operationId));
    co_await bound(keepingFailure(std::move(creating), reply, failure));
    // Cleared before the result is examined, so success, failure and cancellation all allow
    // another update to be started.
    setIsCreatingUpdate(false);
    if (reply)
        co_return reply->noteId;
    if (isMissingThread(failure))
        setIsUnavailable(true);
    else if (!isCancellation(failure))
        setError(createFailedText);
    co_return std::nullopt;
}

void ThreadSignalModel::setState(std::optional<SuccessSignalState> state)
{
    assignChanged(*this, state_, std::move(state), &ThreadSignalModel::changed);
}

void ThreadSignalModel::setLatest(std::optional<APILatestItem> latest)
{
    assignChanged(*this, latest_, std::move(latest), &ThreadSignalModel::changed);
}

void ThreadSignalModel::setIsPanelOpen(bool open)
{
    assignChanged(*this, isPanelOpen_, open, &ThreadSignalModel::changed);
}

void ThreadSignalModel::setIsUnavailable(bool unavailable)
{
    assignChanged(*this, isUnavailable_, unavailable, &ThreadSignalModel::changed);
}

void ThreadSignalModel::setIsCreatingUpdate(bool creating)
{
    assignChanged(*this, isCreatingUpdate_, creating, &ThreadSignalModel::changed);
}

void ThreadSignalModel::setError(std::optional<QString> error)
{
    assignChanged(*this, error_, std::move(error), &ThreadSignalModel::changed);
}

} // namespace keldra
