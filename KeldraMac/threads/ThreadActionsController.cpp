/*
 * Runs the Thread screen's actions against its model and the backend, and reports results through
 * the hooks and one changed signal. The lists are not stored: lists() builds them anew from the
 * model and the set of hidden ids, so whoever changes that set must emit changed. Starting goes
 * through the model, while trashing calls the backend directly and then has the model reload. The
 * client, the model and each hook may be missing, so they are checked before use.
 */
#include "threads/ThreadActionsController.h"

#include "actions/ActionDrafts.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/AccountEndpoints.h"
#include "core/Detached.h"
#include "threads/ThreadDetailViewModel.h"

namespace keldra {

namespace {

const QString actionsTag = QStringLiteral("ThreadActions");
const QString emailDraftCapability = QStringLiteral("email-draft");

// A coroutine of its own, so that the client and the endpoints built on it live in its frame until
// the request ends.
QCoro::Task<void> trashTask(std::shared_ptr<APIClient> client, QString taskId)
{
    const AccountEndpoints endpoints(*client);
    co_await endpoints.deleteTask(std::move(taskId));
}

// The backend's own sentence for its errors, the fallback for any other.
QString actionFailureText(const std::exception_ptr& failure, const QString& fallback)
{
    // An exception_ptr can only be inspected by throwing it again; it must not be null here, which
    // the caller checks first.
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
    // Three model signals feed the one changed signal, so a screen needs a single connection to
    // know when to read everything again.
    for (auto signal : {&ThreadDetailViewModel::recommendedActionsChanged, &ThreadDetailViewModel::lastResponseChanged,
                        &ThreadDetailViewModel::recommendedErrorChanged})
        connect(model, signal, this, &ThreadActionsController::changed);
}

ThreadActionLists ThreadActionsController::lists() const
{
    if (!model_)
        return {};
    return ThreadActionLists::make(model_->suggestedActions(), model_->alternativeActions(), model_->lastResponse(),
                                   removedActionIds_);
}

std::optional<QString> ThreadActionsController::recommendedError() const
{
    return model_ ? model_->recommendedError() : std::nullopt;
}

void ThreadActionsController::setOwnActionText(QString text)
{
    // Setting the same text emits nothing, so a text field that writes back what it was just given
    // does not start a loop.
    if (ownActionText_ == text)
        return;
    ownActionText_ = std::move(text);
    emit changed();
}

bool ThreadActionsController::canAddOwnAction() const
{
    return !isAddingAction_ && !ownActionText_.trimmed().isEmpty();
}

void ThreadActionsController::addOwnAction()
{
    if (!canAddOwnAction())
        return;
    // Set before the work is detached: canAddOwnAction is false from here on, so a second click
    // cannot start the same action twice. The closing callback below resets it.
    isAddingAction_ = true;
    emit changed();
    const QString title = ownActionText_.trimmed();
    detach(
        this,
        [this, title](Bound bound) -> QCoro::Task<void> {
            auto step = startThreadAction(std::nullopt, title);
            co_await bound(std::move(step));
            // Only a failure the model words keeps the text for another try.
            if (!model_ || !model_->moveError())
                ownActionText_.clear();
        },
        actionsTag,
        [this] {
            isAddingAction_ = false;
            emit changed();
        });
}

QCoro::Task<std::optional<StartedThreadAction>> ThreadActionsController::startThreadAction(
    std::optional<APICapability> capability, std::optional<QString> title)
{
    if (!client_ || !model_)
        co_return std::nullopt;
    const Bound bound(this);
    std::optional<StartedThreadAction> started =
        co_await bound(model_->startAction(std::move(title), std::move(capability), client_));
    // The tab takes its title from the started action, not from the title passed in, which may be
    // none when a capability was given.
    if (started && hooks_.openTab)
        hooks_.openTab(MacSection::tasks, started->taskId, started->title);
    co_return started;
}

QCoro::Task<void> ThreadActionsController::startSuggestion(APIRecommendedAction action)
{
    if (!client_ || !model_)
        co_return;
    const Bound bound(this);
    const std::optional<QString> taskId = co_await bound(model_->openSuggestion(action, client_));
    if (!taskId)
        co_return;
    // Any capability but the email draft opens the task itself. For an email draft the draft is
    // looked up by task id: if found, it opens in the write section, otherwise the intent panel is
    // presented.
    if (action.capabilityId != emailDraftCapability) {
        if (hooks_.openTab)
            hooks_.openTab(MacSection::tasks, *taskId, action.title);
        co_return;
    }
    auto reading = ActionDrafts::taskDraft(*taskId, pool_);
    if (const std::optional<ActionDraft> draft = co_await bound(std::move(reading))) {
        // The draft's own title wins; the suggestion's title stands in when the draft has an empty
        // one.
        if (hooks_.openTab)
            hooks_.openTab(MacSection::write, draft->id, draft->title.isEmpty() ? action.title : draft->title);
    } else if (hooks_.presentEmailIntent) {
        hooks_.presentEmailIntent(*taskId, action.title);
    }
}

void ThreadActionsController::openOwnAction(const APIThreadAction& action) const
{
    if (hooks_.openTab)
        hooks_.openTab(MacSection::tasks, action.taskId, action.title);
}

void ThreadActionsController::openThread(const QString& threadId) const
{
    if (hooks_.openTab)
        hooks_.openTab(MacSection::read, threadId, QStringLiteral("Thread"));
}

void ThreadActionsController::trashOwnAction(const APIThreadAction& action)
{
    if (!client_)
        return;
    // The screens redraw at once, and the action may live in what they drop.
    const QString taskId = action.taskId;
    actionDeleteError_.reset();
    // Hidden before the request is sent, so the lists drop the action at once; an error from an
    // earlier attempt is cleared in the same redraw.
    removedActionIds_.insert(taskId);
    emit changed();
    detach(
        this,
        [this, taskId](Bound bound) -> QCoro::Task<void> {
            std::exception_ptr failure;
            // The failure is kept in a variable instead of ending the task, because the hidden id
            // has to be taken back and the error text set when the request fails.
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
