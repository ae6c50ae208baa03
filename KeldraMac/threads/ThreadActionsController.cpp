#include "threads/ThreadActionsController.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/AccountEndpoints.h"
#include "core/Detached.h"
#include "threads/ThreadDetailViewModel.h"

namespace keldra {

namespace {

const QString actionsTag = QStringLiteral("ThreadActions");

QCoro::Task<void> trashTask(std::shared_ptr<APIClient> client, QString taskId)
{
    const AccountEndpoints endpoints(*client);
    co_await endpoints.deleteTask(std::move(taskId));
}

// The backend's own sentence for its errors, the fallback for any other.
QString actionFailureText(const std::exception_ptr& failure, const QString& fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.userMessage();
    } catch (...) {
        return fallback;
    }
}

} // namespace

ThreadActionsController::ThreadActionsController(ThreadDetailViewModel* model, std::shared_ptr<APIClient> client,
                                                 std::shared_ptr<DatabasePool> pool, Hooks hooks, QObject* parent)
    : QObject(parent), model_(model), client_(std::move(client)), pool_(std::move(pool)), hooks_(std::move(hooks))
{
    for (auto signal : {&ThreadDetailViewModel::recommendedActionsChanged, &ThreadDetailViewModel::lastResponseChanged})
        connect(model, signal, this, &ThreadActionsController::changed);
}

ThreadActionLists ThreadActionsController::lists() const
{
    if (!model_)
        return {};
    return ThreadActionLists::make(model_->suggestedActions(), model_->alternativeActions(), model_->lastResponse(),
                                   removedActionIds_);
}

void ThreadActionsController::openOwnAction(const APIThreadAction& action) const
{
    if (hooks_.openTab)
        hooks_.openTab(MacSection::tasks, action.taskId, action.title);
}

void ThreadActionsController::trashOwnAction(const APIThreadAction& action)
{
    if (!client_)
        return;
    actionDeleteError_.reset();
    removedActionIds_.insert(action.taskId);
    emit changed();
    detach(
        this,
        [this, taskId = action.taskId](Bound bound) -> QCoro::Task<void> {
            std::exception_ptr failure;
            co_await bound(keepingFailure(trashTask(client_, taskId), failure));
            if (failure) {
                removedActionIds_.remove(taskId);
                actionDeleteError_ = actionFailureText(failure, trashFailedText);
                emit changed();
                co_return;
            }
            if (hooks_.closeTabs)
                hooks_.closeTabs(MacSection::tasks, taskId);
            // The id stays hidden: the reload reads the actions without it.
            if (model_)
                co_await bound(model_->load(false));
        },
        actionsTag);
}

} // namespace keldra
