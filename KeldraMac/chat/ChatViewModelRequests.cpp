/*
 * Sends a question to the backend, leads the model to its streaming answer and follows the
 * background jobs that answers start. startSendTask detaches runSend, which asks the server to
 * start the chat, takes over the ids in the reply and gives the message id to the request's stream
 * controller; a send that fails goes through handleSendFailure or endAnswer, which reset the
 * streaming state. Separately, resumeBackgroundJobIfNeeded looks in the raw messages for an
 * unanswered job and startJobPolling asks for its status at intervals. Sending and polling each
 * have a stop source of their own, and check it again after a wait before they touch the model.
 */
#include "chat/ChatViewModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/ChatEndpoints.h"
#include "chat/ChatDisplaySections.h"
#include "chat/ChatModel.h"
#include "chat/ChatStreamController.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/Detached.h"

namespace keldra {

namespace {

const QString requestsTag = QStringLiteral("ChatViewModel");

// A send made without the account's backend client cannot reach the server; it ends as any other
// failed send does, with the sentence of a lost session.
const QString noClientSentence = QStringLiteral("Session expired. Please sign in again.");

// The client comes in by value, so the coroutine holds it while the request runs. `reply` belongs
// to the caller, who has to keep it alive until this ends; when the request throws, the assignment
// is not reached.
QCoro::Task<void> startChatInto(std::shared_ptr<APIClient> client, ChatStartRequest body, ChatStartResponse& reply)
{
    const ChatEndpoints endpoints(*client);
    auto starting = endpoints.startChat(std::move(body));
    reply = co_await std::move(starting);
}

QCoro::Task<void> jobStatusInto(std::shared_ptr<APIClient> client, QString jobId, JobStatusResponse& status)
{
    const ChatEndpoints endpoints(*client);
    auto asking = endpoints.jobStatus(std::move(jobId));
    status = co_await std::move(asking);
}

// The job a tool call of an answer started, when it names one.
std::optional<QString> startedJobId(const ToolUseItem& tool)
{
    // A call without output names no job yet; since nothing is remembered about it, a later look
    // at the same message can still find one.
    if (tool.functionName != QStringLiteral("startBackgroundJob") || !tool.output || tool.output->empty())
        return std::nullopt;
    const auto entry = tool.output->find(QStringLiteral("jobId"));
    if (entry == tool.output->end())
        return std::nullopt;
    // A `jobId` that is not a string counts as missing, as does an empty one.
    const QString* jobId = std::get_if<QString>(&entry->second.value);
    if (!jobId || jobId->isEmpty())
        return std::nullopt;
    return *jobId;
}

bool isSkillNotReady(const std::exception_ptr& failure)
{
    // Rethrowing is how the type of a held exception is found out. `failure` must not be null
    // here; runSend gets this far only after testing it.
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::serverError && error.payload()
            && error.payload()->code == QStringLiteral("skill_not_ready");
    } catch (...) {
        return false;
    }
}

} // namespace

void ChatViewModel::startSendTask(SendRequest request)
{
    // A send never replaces a running one: sendMessage refuses while an answer streams.
    const auto task = std::make_shared<std::stop_source>();
    // The model and the coroutine share this stop source: a stop requested through the model's
    // stream task is seen by the token runSend checks.
    setStreamTask(task);
    auto shared = std::make_shared<SendRequest>(std::move(request));
    detach(this, [this, shared, task](Bound bound) -> QCoro::Task<void> {
        auto sending = runSend(shared, task->get_token());
        co_await bound(std::move(sending));
    }, requestsTag);
}

QCoro::Task<void> ChatViewModel::runSend(std::shared_ptr<SendRequest> request, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return;
    // This copy keeps the client alive for the whole request, even if the model's own pointer
    // changes during a wait.
    const std::shared_ptr<APIClient> client = apiClient_;
    if (!client) {
        endAnswer(noClientSentence);
        co_return;
    }
    Bound bound(this);

    ChatStartRequest body;
    body.message = request->text;
    body.conversationId = conversationId_;
    body.transcriptId = transcriptId_;
    body.draftAssetId = draftAssetId_;
    body.notebookAccess = notebookAccess_;
    // A model name found among the legacy aliases is sent as the name it maps to; one not listed
    // there goes out unchanged. Without a choice, body.model stays as constructed.
    if (request->model) {
        const auto& aliases = ChatModel::legacyAliases();
        const auto alias = aliases.find(*request->model);
        body.model = alias == aliases.end() ? *request->model : alias->second;
    }
    body.command = request->command;
    // The ask context is looked up by conversation id, so the first message of a new chat carries
    // none.
    if (conversationId_) {
        if (CodebaseDesignCapability* codebase = this->codebase())
            body.askSession = codebase->askContext(*conversationId_);
    }

    ChatStartResponse reply;
    std::exception_ptr failure;
    // A thrown error lands in `failure` instead of leaving this coroutine. That lets the stop
    // check come first: a send that was stopped and also failed shows no error.
    auto starting = startChatInto(client, std::move(body), reply);
    co_await bound(keepingFailure(std::move(starting), failure));
    // Stopped meanwhile: whatever came back belongs to an answer the user no longer waits for.
    if (stop.stop_requested())
        co_return;
    if (failure) {
        handleSendFailure(failure, *request);
        co_return;
    }
    if (reply.askSession) {
        // The capability is asked for again after the wait rather than kept from before the
        // request. Its completeAsk runs to its end before the model takes over the conversation id
        // and before the answer starts to stream.
        if (CodebaseDesignCapability* codebase = this->codebase()) {
            auto adopting = codebase->completeAsk(*reply.askSession, reply.conversationId);
            co_await bound(std::move(adopting));
            if (stop.stop_requested())
                co_return;
        }
    }
    setConversationId(reply.conversationId);
    // A chat that had no conversation before this message follows its rows from here on, as a
    // loaded one does from its load: that is where its answers' background jobs are found.
    if (database_)
        startHistoryObservation(reply.conversationId, database_);
    // The transcript goes only with the messages before the first accepted one.
    setTranscriptId(std::nullopt);
    // The server's id has to be in place before the controller starts: handleStreamContent ignores
    // text while there is no streaming id, and finalizeStream stores the answer under the id it
    // finds then.
    adoptServerMessageId(reply.messageId);
    if (database_)
        request->controller->start(reply.messageId, database_);
    else
        endAnswer(QStringLiteral("Database not configured"));
}

void ChatViewModel::handleSendFailure(const std::exception_ptr& failure, const SendRequest& request)
{
    // A skill that is not ready takes the question back: it leaves both the raw messages and the
    // sections, so the chat looks as it did before the send. The refused command is published
    // last, when the question is already gone.
    if (isSkillNotReady(failure)) {
        setStreamingMessageId(std::nullopt);
        setStreamingContent(QString());
        setIsStreaming(false);
        const QString& questionId = request.question.id;
        std::erase_if(rawMessages_, [&](const ConversationMessage& message) { return message.id == questionId; });
        emit rawMessagesChanged();
        std::erase_if(sections_, [&](const DisplaySection& section) { return section.id() == questionId; });
        emit sectionsChanged();
        rebuildSections();
        setRefusedSkillId(request.command);
        return;
    }
    // A cancelled request shows nothing.
    if (isCancellation(failure)) {
        // Unlike the case above, the question stays in the raw messages, and unlike endAnswer no
        // error is set.
        setStreamingMessageId(std::nullopt);
        setStreamingContent(QString());
        setIsStreaming(false);
        rebuildSections();
        return;
    }
    endAnswer(userFacingMessage(failure, QStringLiteral("Something went wrong. Please try again.")));
}

// Ends a send with a sentence for the user. The streaming fields are cleared before the rebuild,
// so the sections are made from a model that no longer streams.
void ChatViewModel::endAnswer(const QString& errorText)
{
    setError(errorText);
    setStreamingMessageId(std::nullopt);
    setStreamingContent(QString());
    setIsStreaming(false);
    rebuildSections();
}

// Moves the streaming answer from the id it was shown under to the server's. With a streaming id
// of "a1" and a reply naming "m7", the section "a1" is replaced by a streaming section "m7" with
// the text so far, in the same place.
void ChatViewModel::adoptServerMessageId(const QString& messageId)
{
    if (!streamingMessageId_ || *streamingMessageId_ == messageId) {
        setStreamingMessageId(messageId);
        return;
    }
    const QString old = *streamingMessageId_;
    setStreamingMessageId(messageId);
    // The index is signed so that an empty list starts at -1 and skips the search; -1 afterwards
    // means that no section has the old id, and then only the id changes.
    std::ptrdiff_t index = std::ssize(sections_) - 1;
    while (index >= 0 && sections_[index].id() != old)
        --index;
    if (index < 0)
        return;
    sections_[index] = streamingSection(messageId, streamingContent_);
    // The synced history may have shown the row before the reply named it: the answer keeps one section.
    for (std::ptrdiff_t other = std::ssize(sections_) - 1; other >= 0; --other) {
        // Walking downwards keeps `index` usable without adjusting it. With the answer at 4,
        // erasing a duplicate at 6 does not move it; erasing one at 2 moves it to 3, but the walk
        // has passed it by then and goes on with 1.
        if (other != index && sections_[other].id() == messageId)
            sections_.erase(sections_.begin() + other);
    }
    emit sectionsChanged();
    raiseScrollRevision();
}

// The coroutine holds the client and the id and nothing of the model, so the request does not
// depend on the model staying alive. The client is dereferenced unchecked and must not be null.
void ChatViewModel::sendStopRequest(std::shared_ptr<APIClient> client, QString conversationId)
{
    // Not awaited, and its outcome never reaches the model.
    detach([client = std::move(client), conversationId = std::move(conversationId)]() -> QCoro::Task<void> {
        const ChatEndpoints endpoints(*client);
        try {
            auto stopping = endpoints.stopChat(conversationId);
            co_await std::move(stopping);
        } catch (...) {
        }
    }, requestsTag);
}

// --- Background jobs.

void ChatViewModel::resumeBackgroundJobIfNeeded()
{
    // One job is followed at a time; while one is pending or a polling task exists, the search
    // does not start.
    if (pendingJobId_ || pollingTask_)
        return;
    for (const ConversationMessage& message : rawMessages_) {
        if (message.type != QLatin1String("toolUse") || !message.data || !message.data->toolUses)
            continue;
        for (const ToolUseItem& tool : *message.data->toolUses) {
            const std::optional<QString> jobId = startedJobId(tool);
            if (!jobId || endedJobIds_.contains(*jobId))
                continue;
            // A job counts as answered once an assistant response is dated strictly later than the
            // message that started it: a call at 10:00 is answered by a response at 10:05, not by
            // one at 10:00.
            const bool answered = std::any_of(rawMessages_.begin(), rawMessages_.end(), [&](const ConversationMessage& other) {
                return other.type == QLatin1String("agentResponse") && other.sender == QLatin1String("assistant")
                    && other.date > message.date;
            });
            if (answered)
                continue;
            setPendingJobId(*jobId);
            startJobPolling(*jobId);
            return;
        }
    }
}

void ChatViewModel::startJobPolling(const QString& jobId)
{
    // An earlier polling task is stopped first; its coroutine sees the stop after its current wait
    // and returns without dropping the job set here.
    cancelTask(pollingTask_, &ChatViewModel::pollingTaskChanged);
    const auto task = std::make_shared<std::stop_source>();
    setPollingTask(task);
    // The job is let go when it ends, when the polls run out, or when there is no client to ask.
    const auto dropJob = [this, task] {
        setPendingJobId(std::nullopt);
        // Only the task still registered is cleared, so a newer polling keeps its own. The pending
        // id is cleared without such a test, which is why the coroutine checks for a stop before
        // it calls this.
        if (pollingTask_ == task)
            setPollingTask(nullptr);
    };
    detach(this, [this, jobId, task, dropJob, pause = pollPause_](Bound bound) -> QCoro::Task<void> {
        // The pause comes first, so the first question goes out one interval after the start. The
        // limit is tested at the end of a round: with a limit of 3, attempts 0, 1 and 2 ask, and 2
        // + 1 >= 3 then drops the job.
        for (int attempt = 0;; ++attempt) {
            auto pausing = pause(jobPollInterval, task->get_token());
            co_await bound(std::move(pausing));
            if (task->stop_requested())
                co_return;
            // Read anew in each round, so a client replaced between two polls is the one asked.
            const std::shared_ptr<APIClient> client = apiClient_;
            if (!client) {
                dropJob();
                co_return;
            }
            JobStatusResponse status;
            std::exception_ptr failure;
            auto asking = jobStatusInto(client, jobId, status);
            co_await bound(keepingFailure(std::move(asking), failure));
            if (task->stop_requested())
                co_return;
            if (!failure && status.phase == QLatin1String("done")) {
                // The job is marked as ended and dropped before the history loads, so that
                // resumeBackgroundJobIfNeeded passes over it when it next meets the tool call that
                // started it.
                endedJobIds_.insert(jobId);
                dropJob();
                auto loading = loadHistory();
                co_await bound(std::move(loading));
                co_return;
            }
            // A failed status request does not end the job; it uses up one poll and the loop goes
            // on.
            const bool ended =
                !failure && (status.phase == QLatin1String("failed") || status.phase == QLatin1String("canceled"));
            if (ended)
                endedJobIds_.insert(jobId);
            // A job given up because the polls ran out is not marked as ended, so a later resume
            // may follow it again.
            if (ended || attempt + 1 >= maxJobPolls) {
                dropJob();
                co_return;
            }
        }
    }, requestsTag);
}

} // namespace keldra
