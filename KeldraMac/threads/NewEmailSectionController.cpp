/*
 * Carries out the actions on incoming mail and runs the timed offer to undo a removal. Each action
 * starts a detached coroutine, so the caller returns at once and results show up through the model
 * or the removedIncomingChanged signal. A removal the model reports as done stores the message and
 * starts a countdown; undoing, a newer removal or destruction cancels that countdown through a
 * shared flag. The model is held weakly and checked again when a coroutine starts.
 */
#include "threads/NewEmailSectionController.h"

#include "core/Detached.h"
#include "threads/ThreadDetailViewModel.h"

#include <QCoroTimer>

namespace keldra {

namespace {

const QString logTag = QStringLiteral("NewEmailSection");

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace

NewEmailSectionController::NewEmailSectionController(ThreadDetailViewModel& model, std::shared_ptr<APIClient> client,
                                                     Sleep sleep, QObject* parent)
    : QObject(parent), model_(&model), client_(std::move(client)), sleep_(sleep ? std::move(sleep) : Sleep(sleepFor))
{
}

NewEmailSectionController::~NewEmailSectionController()
{
    // Sets the flag the countdown shares, so one still waiting sees that it was cancelled.
    cancelRemovedIncomingTask();
}

bool NewEmailSectionController::isPresent() const
{
    // An open offer keeps the section visible even when the removed message was the last one.
    return removedIncoming_ || (model_ && (!model_->incomingMessages().empty() || model_->incomingError()));
}

std::function<QCoro::Task<std::optional<QString>>()> NewEmailSectionController::loadBody(
    const APIThreadIncomingMessage& message) const
{
    // The function holds its own copies of the message and client and does not refer back to the
    // controller, so it can be kept and called later.
    return [message, client = client_]() -> QCoro::Task<std::optional<QString>> {
        if (!client)
            co_return std::nullopt;
        co_return co_await loadIncomingMailBody(message, client);
    };
}

void NewEmailSectionController::open(const APIThreadIncomingMessage& message)
{
    if (!client_ || !model_)
        return;
    detach([model = model_, message, client = client_]() -> QCoro::Task<void> {
        if (model)
            co_await model->markIncomingSeen(message, client);
    }, logTag);
}

void NewEmailSectionController::removeIncoming(const APIThreadIncomingMessage& message)
{
    if (!client_ || !model_)
        return;
    detach(this, [this, message](Bound bound) -> QCoro::Task<void> {
        if (!model_)
            co_return;
        const bool removed = co_await bound(model_->removeIncoming(message, client_));
        if (removed)
            offerUndo(message);
    }, logTag);
}

void NewEmailSectionController::offerUndo(APIThreadIncomingMessage message)
{
    // Without this, removing a second message 4 seconds after the first would let the first
    // countdown close the new offer after 2 seconds instead of 6.
    cancelRemovedIncomingTask();
    setRemovedIncoming(std::move(message));
    // Each countdown has its own flag, shared between the member and the coroutine, so cancelling
    // an old one cannot affect its successor.
    auto cancelled = std::make_shared<bool>(false);
    removedIncomingTask_ = cancelled;
    detach(this, [this, cancelled](Bound bound) -> QCoro::Task<void> {
        // A sleep cut short by an error ends the window all the same.
        std::exception_ptr failure;
        co_await bound(keepingFailure(sleep_(undoWindow), failure));
        if (*cancelled)
            co_return;
        // Cleared before the signal goes out, so listeners already see that no countdown is
        // running.
        removedIncomingTask_.reset();
        setRemovedIncoming(std::nullopt);
    }, logTag);
}

void NewEmailSectionController::undoRemoveIncoming()
{
    cancelRemovedIncomingTask();
    // Copied before the offer is cleared, as the copy is what gets restored.
    const std::optional<APIThreadIncomingMessage> message = removedIncoming_;
    setRemovedIncoming(std::nullopt);
    if (!message || !client_ || !model_)
        return;
    detach([model = model_, message = *message, client = client_]() -> QCoro::Task<void> {
        if (model)
            co_await model->restoreIncoming(message, client);
    }, logTag);
}

void NewEmailSectionController::cancelRemovedIncomingTask()
{
    if (removedIncomingTask_)
        *removedIncomingTask_ = true;
    removedIncomingTask_.reset();
}

void NewEmailSectionController::setRemovedIncoming(std::optional<APIThreadIncomingMessage> message)
{
    if (removedIncoming_ == message)
        return;
    removedIncoming_ = std::move(message);
    emit removedIncomingChanged();
}

} // namespace keldra
