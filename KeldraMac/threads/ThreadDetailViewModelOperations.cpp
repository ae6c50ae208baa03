/*
 * Runs the user's operations on one Thread against the backend. An optimistic edit goes in order:
 * clear the old error, change the model, await the request, then keep the change or undo it.
 * keepingFailure hands a thrown error back as a local exception_ptr, so the undo is ordinary code
 * after the await, and bound ends the coroutine there if the model is gone. Operations share
 * loadGeneration_ with the loads: a number that differs after the await means newer data may be
 * showing, which move, archive, removeIncoming and setStatusHidden then leave alone.
 */
#include "threads/ThreadDetailViewModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/EmailEndpoints.h"
#include "api/catalog/ThreadEndpoints.h"
#include "core/AssignChanged.h"
#include "core/Detached.h"

#include <QCoroTimer>

#include <algorithm>

namespace keldra {

namespace {

const QString moveFallback = QStringLiteral("Couldn't move this Thread. Try again.");
const QString archiveFallback = QStringLiteral("Couldn't archive this Thread. Try again.");
const QString removeFallback = QStringLiteral("Couldn't remove this email. Try again.");
const QString restoreFallback = QStringLiteral("Couldn't put this email back. Try again.");
const QString refreshFallback = QStringLiteral("Couldn't refresh this. Try again.");
const QString openFallback = QStringLiteral("Couldn't open this. Try again.");
const QString startFallback = QStringLiteral("Couldn't start this. Try again.");
const QString goneSuggestionText = QStringLiteral("That suggestion is no longer available.");

// What a move shows before the backend answers.
ThreadListSection sectionShownAtOnce(ThreadMove choice)
{
    switch (choice) {
    case ThreadMove::dismissed:
        return ThreadListSection::other;
    case ThreadMove::resolved:
        return ThreadListSection::resolved;
    // Later leaves the switch and shares the final return, so a Thread put off still shows in the
    // action section until the answer names its real one. Without a default label, compilers that
    // check enum switches can report a ThreadMove value added later.
    case ThreadMove::later:
        break;
    }
    return ThreadListSection::action;
}

// The error text a failure leaves, or none for a cancellation.
std::optional<QString> errorText(const std::exception_ptr& failure, const QString& fallback)
{
    // The setters take nullopt as "no error", so a cancelled request undoes its change and leaves
    // the error line empty.
    if (isCancellation(failure))
        return std::nullopt;
    return userFacingMessage(failure, fallback);
}

// Works on its own copy, so the caller's list stays as it was and id may even refer to an element
// of that list. The order of the rest is kept, and an id that is not there gives back an equal
// list.
template <class Item>
std::vector<Item> withoutId(std::vector<Item> items, const QString& id)
{
    std::erase_if(items, [&](const Item& item) { return item.id == id; });
    return items;
}

template <class Item>
bool holdsId(const std::vector<Item>& items, const QString& id)
{
    return std::any_of(items.begin(), items.end(), [&](const Item& item) { return item.id == id; });
}

// Wraps the timer wait in a Task so that followStatusRefresh can pass it through bound like its
// requests.
QCoro::Task<void> pauseBetweenPolls(std::chrono::milliseconds interval)
{
    co_await QCoro::sleepFor(interval);
}

} // namespace

QCoro::Task<bool> ThreadDetailViewModel::move(ThreadMove choice, std::shared_ptr<APIClient> client)
{
    const APIClient api = client->ownedBy(this);
    const ThreadListSection sectionBefore = listSection_;
    const bool archivedBefore = isArchived_;
    const ThreadUserStatus statusBefore = userStatus_;
    const std::optional<QString> noteBefore = userStatusNote_;
    // Taken before the first await, together with the four values above. If it is 4 here and a
    // reload starts during the request, it reads 5 afterwards and the result counts as stale.
    const int generation = loadGeneration_;
    setMoveError(std::nullopt);
    // Any move also takes the Thread out of the archive on screen. The user status waits for the
    // answer, because only that carries the final status and note.
    setPlacement(sectionShownAtOnce(choice), false);

    const Bound bound(this);
    std::optional<ThreadMoveResult> result;
    std::exception_ptr failure;
    co_await bound(keepingFailure(ThreadEndpoints(api).setThreadUserState(threadId_, choice), result, failure));
    const bool stale = loadGeneration_ != generation;
    if (result) {
        if (!stale) {
            setPlacement(result->section, result->archived);
            setUserStatus(result->userStatus, result->note);
        }
        // A stale success is still a success: the backend accepted the move, and only the display
        // is left to the newer load.
        co_return true;
    }
    if (!stale) {
        setPlacement(sectionBefore, archivedBefore);
        setUserStatus(statusBefore, noteBefore);
        setMoveError(errorText(failure, moveFallback));
    }
    co_return false;
}

QCoro::Task<bool> ThreadDetailViewModel::archive(std::shared_ptr<APIClient> client)
{
    const APIClient api = client->ownedBy(this);
    const int generation = loadGeneration_;
    setMoveError(std::nullopt);
    // Only the archived flag changes. The section stays, so the Thread keeps its place for when it
    // is not archived.
    setPlacement(listSection_, true);

    const Bound bound(this);
    std::exception_ptr failure;
    co_await bound(keepingFailure(ThreadEndpoints(api).archiveThread(threadId_), failure));
    if (!failure)
        co_return true;
    // After a newer load or a cancellation both the flag and the error text are left alone, though
    // the caller still gets false.
    if (loadGeneration_ == generation) {
        setPlacement(listSection_, false);
        setMoveError(errorText(failure, archiveFallback));
    }
    co_return false;
}

QCoro::Task<bool> ThreadDetailViewModel::removeIncoming(APIThreadIncomingMessage message,
                                                        std::shared_ptr<APIClient> client)
{
    const APIClient api = client->ownedBy(this);
    // Only mail that joined as a reply, and is still listed, can be taken out. Anything else
    // returns false before a request is sent or an earlier error is cleared.
    if (message.matchKind != APIThreadIncomingMessage::MatchKind::reply || !holdsId(incomingMessages_, message.id))
        co_return false;
    // The whole list is kept, not just the message, so that undoing also brings back its position.
    std::vector<APIThreadIncomingMessage> before = incomingMessages_;
    const int generation = loadGeneration_;
    setIncomingError(std::nullopt);
    setIncomingMessages(withoutId(incomingMessages_, message.id));

    const Bound bound(this);
    std::optional<IncomingMessageAnswer> answer;
    std::exception_ptr failure;
    co_await bound(keepingFailure(
        ThreadEndpoints(api).markIncomingMessage(threadId_, message.id, IncomingMessageAction::dismiss), answer,
        failure));
    // The contents of the answer are not read; the absence of a failure is what counts as success.
    if (!failure)
        co_return true;
    if (loadGeneration_ == generation) {
        setIncomingMessages(std::move(before));
        setIncomingError(errorText(failure, removeFallback));
    }
    co_return false;
}

QCoro::Task<void> ThreadDetailViewModel::restoreIncoming(APIThreadIncomingMessage message,
                                                         std::shared_ptr<APIClient> client)
{
    const APIClient api = client->ownedBy(this);
    // A message already listed needs no restoring, and adding it again would show two rows with
    // one id.
    if (holdsId(incomingMessages_, message.id))
        co_return;
    setIncomingError(std::nullopt);
    std::vector<APIThreadIncomingMessage> messages = incomingMessages_;
    messages.push_back(message);
    // Appending and then sorting finds the place: with mail from Monday and Wednesday listed, a
    // restored one from Tuesday lands between them.
    setIncomingMessages(oldestFirst(std::move(messages)));

    const Bound bound(this);
    std::optional<IncomingMessageAnswer> answer;
    std::exception_ptr failure;
    co_await bound(keepingFailure(
        ThreadEndpoints(api).markIncomingMessage(threadId_, message.id, IncomingMessageAction::restore), answer,
        failure));
    if (!failure)
        co_return;
    // Undone by id and not from a snapshot, so other messages that came into the list during the
    // request stay.
    setIncomingMessages(withoutId(incomingMessages_, message.id));
    setIncomingError(errorText(failure, restoreFallback));
}

QCoro::Task<void> ThreadDetailViewModel::markIncomingSeen(APIThreadIncomingMessage message,
                                                          std::shared_ptr<APIClient> client)
{
    const APIClient api = client->ownedBy(this);
    const auto found = std::find_if(incomingMessages_.begin(), incomingMessages_.end(),
                                    [&](const auto& listed) { return listed.id == message.id; });
    // A message that is unlisted or already seen sends no request.
    if (found == incomingMessages_.end() || found->state == APIThreadIncomingMessage::State::seen)
        co_return;
    std::vector<APIThreadIncomingMessage> messages = incomingMessages_;
    // found points into incomingMessages_, not into the copy, so its offset is used: the third
    // message gives index 2 in both lists.
    messages[std::size_t(found - incomingMessages_.begin())].state = APIThreadIncomingMessage::State::seen;
    setIncomingMessages(std::move(messages));
    try {
        // Awaited without bound because nothing after it touches the model.
        co_await ThreadEndpoints(api).markIncomingMessage(threadId_, message.id, IncomingMessageAction::seen);
    } catch (...) {
        // Seen stays seen here whatever the backend says; the next load tells the truth.
    }
}

QCoro::Task<void> ThreadDetailViewModel::refreshStatus(std::shared_ptr<APIClient> client,
                                                       std::chrono::milliseconds pollInterval, int maxPolls)
{
    // The flag is set before the first await, so a second press while a refresh runs returns here.
    // It must be cleared on success and on failure alike, or no later refresh could start.
    if (isRefreshingStatus_ || !statusPresentation_)
        co_return;
    setIsRefreshingStatus(true);
    setStatusError(std::nullopt);

    const Bound bound(this);
    std::exception_ptr failure;
    co_await bound(keepingFailure(followStatusRefresh(client, pollInterval, maxPolls), failure));
    if (failure)
        setStatusError(errorText(failure, refreshFallback));
    setIsRefreshingStatus(false);
}

// Throws when a request fails; ends at the first await after the model is gone.
QCoro::Task<void> ThreadDetailViewModel::followStatusRefresh(std::shared_ptr<APIClient> client,
                                                             std::chrono::milliseconds pollInterval, int maxPolls)
{
    const Bound bound(this);
    // Copied so that the requests in the loop do not read the model between awaits.
    const QString id = threadId_;
    const APIClient api = client->ownedBy(this);
    const ThreadEndpoints threads(api);
    co_await bound(threads.refreshThreadStatus(id));
    // Each round waits first and asks second. With an interval of 2 seconds and maxPolls 3, it
    // asks after about 2, 4 and 6 seconds at the latest, then reloads even if the refresh is still
    // running. With maxPolls 0 it reloads straight after the first request.
    for (int polls = 1; polls <= maxPolls; ++polls) {
        co_await bound(pauseBetweenPolls(pollInterval));
        const ThreadStatusRefreshState state = co_await bound(threads.threadStatusRefreshState(id));
        if (!state.running)
            break;
    }
    co_await bound(load(true));
}

QCoro::Task<std::optional<QString>> ThreadDetailViewModel::openSuggestion(APIRecommendedAction action,
                                                                          std::shared_ptr<APIClient> client)
{
    const APIClient api = client->ownedBy(this);
    // A suggestion that already has a task needs no request, and an earlier error stays as it is.
    if (action.taskId)
        co_return action.taskId;
    setRecommendedError(std::nullopt);

    const Bound bound(this);
    std::optional<OpenedRecommendedAction> opened;
    std::exception_ptr failure;
    co_await bound(keepingFailure(ThreadEndpoints(api).openRecommendedAction(threadId_, action.id), opened, failure));
    if (opened)
        co_return opened->taskId;
    // Status 409 is taken to mean that the suggestion is gone, so it also leaves the list and
    // cannot be pressed again. Other failures keep it there for another try.
    if (isServerStatus(failure, 409)) {
        assignChanged(*this, recommendedActions_, withoutId(recommendedActions_, action.id),
                      &ThreadDetailViewModel::recommendedActionsChanged);
        setRecommendedError(goneSuggestionText);
    } else {
        // A cancelled open still says so: the user pressed and nothing opened.
        setRecommendedError(userFacingMessage(failure, openFallback));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<StartedThreadAction>> ThreadDetailViewModel::startAction(
    std::optional<QString> title, std::optional<APICapability> capability, std::shared_ptr<APIClient> client)
{
    const APIClient api = client->ownedBy(this);
    setMoveError(std::nullopt);
    std::optional<QString> capabilityId;
    if (capability)
        capabilityId = capability->id;

    const Bound bound(this);
    std::optional<StartedThreadAction> started;
    std::exception_ptr failure;
    co_await bound(keepingFailure(
        ThreadEndpoints(api).startThreadAction(threadId_, std::move(title), std::move(capabilityId)), started,
        failure));
    // No optimistic change was made, so a failure has nothing to undo. The error goes into the
    // same field that move and archive use.
    if (!started)
        setMoveError(errorText(failure, startFallback));
    co_return started;
}

QCoro::Task<void> ThreadDetailViewModel::setStatusHidden(bool hidden, std::function<QCoro::Task<void>()> request)
{
    if (!statusPresentation_ || statusPresentation_->isDismissed == hidden)
        co_return;
    const int generation = loadGeneration_;
    const ThreadStatusPresenter::Presentation earlier = *statusPresentation_;
    setStatusError(std::nullopt);
    ThreadStatusPresenter::Presentation optimistic = earlier;
    optimistic.isDismissed = hidden;
    setStatusPresentation(optimistic);

    const Bound bound(this);
    std::exception_ptr failure;
    // request is a parameter of this coroutine and so lives in its frame across the await. That
    // matters because a lambda coroutine reads its captures from the lambda object while it runs.
    co_await bound(keepingFailure(request(), failure));
    // Comparing with the optimistic value catches changes that do not raise the generation. If a
    // hide fails after the user has already pressed show, the status no longer equals the hidden
    // one, and the newer choice stays.
    if (!failure || loadGeneration_ != generation || statusPresentation_ != optimistic)
        co_return;
    setStatusPresentation(earlier);
    setStatusError(errorText(failure, hidden ? QStringLiteral("Couldn't hide this. Try again.")
                                             : QStringLiteral("Couldn't show this. Try again.")));
}

QCoro::Task<void> ThreadDetailViewModel::hideStatus(std::shared_ptr<APIClient> client)
{
    // Named, not a temporary of the co_await expression: this compiler destroys such captures twice.
    std::function<QCoro::Task<void>()> request = [api = client->ownedBy(this), id = threadId_]() -> QCoro::Task<void> {
        co_await ThreadEndpoints(api).dismissThreadStatus(id);
    };
    co_await setStatusHidden(true, std::move(request));
}

QCoro::Task<void> ThreadDetailViewModel::showStatus(std::shared_ptr<APIClient> client)
{
    // Named, not a temporary of the co_await expression: this compiler destroys such captures twice.
    std::function<QCoro::Task<void>()> request = [api = client->ownedBy(this), id = threadId_]() -> QCoro::Task<void> {
        co_await ThreadEndpoints(api).showThreadStatus(id);
    };
    co_await setStatusHidden(false, std::move(request));
}

QCoro::Task<std::optional<QString>> loadIncomingMailBody(APIThreadIncomingMessage message,
                                                         std::shared_ptr<APIClient> client)
{
    // Reading needs both the provider and the message's id in the mailbox; without either there is
    // nothing to ask for.
    if (!message.providerId || message.gmailMessageId.isEmpty())
        co_return std::nullopt;
    try {
        const EmailReadResult read = co_await EmailEndpoints(*client).readEmail(*message.providerId,
                                                                               message.gmailMessageId);
        // A read that came back without a mail falls through to nullopt. A mail holding only white
        // space gives an empty string instead, so callers can tell the two apart.
        if (const EmailDetail* detail = read.ok())
            co_return detail->body.trimmed();
    } catch (...) {
        // The row keeps its snippet when the mailbox cannot be read.
    }
    co_return std::nullopt;
}

} // namespace keldra
