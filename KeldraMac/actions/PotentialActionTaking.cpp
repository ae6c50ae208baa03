/*
 * Turns a suggested action into a task and answers its id, or nothing when that did not happen.
 * Both entry points first look for a task id already known, then claim the model's pending key,
 * send the request and release the key. The senders write the id into the caller's variable, while
 * a failure is kept aside and becomes the model's error message. The pending key is shared, so an
 * item and a thread suggestion cannot be taken at the same time.
 */
#include "actions/PotentialActionTaking.h"

#include "actions/PotentialActionsModel.h"
#include "api/APIError.h"
#include "api/catalog/MemoryEndpoints.h"
#include "api/catalog/ThreadEndpoints.h"
#include "core/Detached.h"

namespace keldra {

namespace {

// The sentence for a failed take; none for a take that was cancelled.
std::optional<QString> takeFailureSentence(const std::exception_ptr& failure, bool threadSuggestion)
{
    // An empty sentence leaves the model without an error, so a cancelled take ends quietly.
    if (isCancellation(failure))
        return std::nullopt;
    // Someone else acted on the Thread meanwhile; the server's own words would not say so.
    if (threadSuggestion && isServerStatus(failure, 409))
        return QStringLiteral("That suggestion is no longer available.");
    return userFacingMessage(failure, threadSuggestion ? QStringLiteral("Couldn't open that suggestion. Try again.")
                                                       : QStringLiteral("Couldn't start that action. Try again."));
}

// Marks the take as running, or answers false when another one runs.
bool beginTake(PotentialActionsModel& actions, QString key)
{
    if (actions.pendingKey())
        return false;
    actions.setPendingKey(std::move(key));
    // Removes the sentence of the previous take, which would otherwise stay beside the new one.
    actions.setErrorMessage(std::nullopt);
    return true;
}

// Ends the take; answers whether it succeeded.
bool endTake(PotentialActionsModel& actions, const std::exception_ptr& failure, bool threadSuggestion)
{
    if (failure)
        actions.setErrorMessage(takeFailureSentence(failure, threadSuggestion));
    // Done on success and failure alike; a key left behind would make beginTake() refuse each
    // later take.
    actions.clearPending();
    return !failure;
}

// The client is taken by value because the endpoints refer to it throughout the request. taskId
// belongs to the caller, which must await this task before its variable goes away.
QCoro::Task<void> sendItemTake(std::shared_ptr<APIClient> client, QString memoryId, qint64 index, QString& taskId)
{
    const MemoryEndpoints endpoints(*client);
    auto taking = endpoints.takePotentialAction(std::move(memoryId), index);
    taskId = (co_await std::move(taking)).taskId;
}

QCoro::Task<void> sendSuggestionOpen(std::shared_ptr<APIClient> client, QString threadId, QString actionId,
                                     QString& taskId)
{
    const ThreadEndpoints endpoints(*client);
    auto opening = endpoints.openRecommendedAction(std::move(threadId), std::move(actionId));
    taskId = (co_await std::move(opening)).taskId;
}

} // namespace

// Takes one of a memory's potential actions. An item with a known task answers that id without a
// request, so taking it twice does not send twice.
QCoro::Task<std::optional<QString>> takePotentialAction(APIPotentialActions::Item item,
                                                        std::shared_ptr<APIClient> apiClient,
                                                        std::shared_ptr<PotentialActionsModel> actions)
{
    if (!actions)
        co_return std::nullopt;
    if (const std::optional<QString> taken = actions->takenTaskId(item))
        co_return taken;
    // The client is checked first: once beginTake() has set the pending key, endTake() must follow
    // to clear it.
    if (!apiClient || !beginTake(*actions, PotentialActionsModel::pendingKey(item)))
        co_return std::nullopt;
    QString taskId;
    std::exception_ptr failure;
    auto sending = sendItemTake(std::move(apiClient), actions->memoryId(), item.index, taskId);
    co_await keepingFailure(std::move(sending), failure);
    // Recorded before endTake() clears the pending key, so the item is never seen as neither
    // pending nor taken.
    if (!failure) {
        std::map<qint64, QString> taken = actions->takenHere();
        taken[item.index] = taskId;
        actions->setTakenHere(std::move(taken));
    }
    if (!endTake(*actions, failure, false))
        co_return std::nullopt;
    co_return taskId;
}

// Opens a suggestion made in a thread. A known task id comes from the suggestion itself, and
// unlike an item's take nothing is recorded in the model afterwards.
QCoro::Task<std::optional<QString>> openThreadSuggestion(APIPotentialActions::ThreadSuggestion suggestion,
                                                         std::shared_ptr<APIClient> apiClient,
                                                         std::shared_ptr<PotentialActionsModel> actions)
{
    if (!suggestion.action || !actions)
        co_return std::nullopt;
    if (suggestion.action->taskId)
        co_return suggestion.action->taskId;
    if (!apiClient || !beginTake(*actions, PotentialActionsModel::pendingKey(suggestion)))
        co_return std::nullopt;
    QString taskId;
    std::exception_ptr failure;
    auto sending = sendSuggestionOpen(std::move(apiClient), suggestion.threadId, suggestion.action->id, taskId);
    co_await keepingFailure(std::move(sending), failure);
    // The flag selects the thread wording, including the sentence for a 409 reply.
    if (!endTake(*actions, failure, true))
        co_return std::nullopt;
    co_return taskId;
}

} // namespace keldra
