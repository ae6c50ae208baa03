/*
 * Holds the state of one chat and changes it through setters that signal its views. sendMessage
 * settles the conversation id, shows the question and an empty answer at once, then gives the
 * request to a task together with a new stream controller. Running work is kept as task handles
 * that cancelTask asks to stop; stopStreaming, stopHistoryObservation and resetConversation build
 * on it, each reaching further. Sections finished out of order are sorted out by ticket, so an
 * older build does not overwrite a newer one.
 */
#include "chat/ChatViewModel.h"

#include "api/APIClient.h"
#include "chat/ChatDisplaySections.h"
#include "chat/ChatStreamController.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/AssignChanged.h"
#include "storage/AppDatabase.h"
#include "storage/CacheManager.h"

#include <QUuid>

namespace keldra {

namespace {

// The platform's textual form of a new random identifier: 36 upper-case hexadecimal characters
// with hyphens.
QString newChatUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

ChatViewModel::ChatViewModel(QObject* parent)
    : QObject(parent)
    , clock_(&Clock::system())
    , pollPause_(pauseOnTimer)
    , sectionComputeQueue_(std::make_shared<SerialQueue>(QStringLiteral("ai.keldraapp.chat.sections")))
{
}

ChatViewModel::~ChatViewModel()
{
    // Work still running sees its stop requested and ends at its next await.
    for (TaskHandle* task : {&streamTask_, &pollingTask_, &rebuildTask_, &historyObservationTask_, &transcriptResolveTask_}) {
        if (*task)
            (*task)->request_stop();
    }
    // The answer's controller outlives the model only until the event loop lets it go; it calls
    // nothing back meanwhile.
    if (streamController_) {
        // The callbacks are cleared before stop, because stop itself calls onToolName and would
        // otherwise reach a model that is being destroyed.
        streamController_->onStreamContent = nullptr;
        streamController_->onToolName = nullptr;
        streamController_->onProgress = nullptr;
        streamController_->onFinalize = nullptr;
        streamController_->onError = nullptr;
        streamController_->stop();
    }
}

// --- Properties.

void ChatViewModel::setSections(std::vector<DisplaySection> sections)
{
    assignChanged(*this, sections_, std::move(sections), &ChatViewModel::sectionsChanged);
}

// Not a plain query: a ticket that passes is recorded as the newest shown, so ask only when about
// to show its sections. After 5 was shown, 4 is stale while 5 and 7 pass; once 7 has passed, 6 is
// stale.
bool ChatViewModel::isStaleSections(std::uint64_t ticket)
{
    if (ticket < sectionsShown_)
        return true;
    sectionsShown_ = ticket;
    return false;
}

void ChatViewModel::raiseScrollRevision()
{
    // A counter instead of a flag, so that two requests in a row are two distinct values.
    ++scrollRevision_;
    emit scrollRevisionChanged();
}

void ChatViewModel::setIsStreaming(bool streaming)
{
    assignChanged(*this, isStreaming_, streaming, &ChatViewModel::isStreamingChanged);
}

void ChatViewModel::setActiveToolName(std::optional<QString> name)
{
    assignChanged(*this, activeToolName_, std::move(name), &ChatViewModel::activeToolNameChanged);
}

void ChatViewModel::setActiveProgress(std::optional<WorkflowProgressData> progress)
{
    assignChanged(*this, activeProgress_, std::move(progress), &ChatViewModel::activeProgressChanged);
}

void ChatViewModel::setStreamStartedAt(std::optional<Timestamp> startedAt)
{
    assignChanged(*this, streamStartedAt_, startedAt, &ChatViewModel::streamStartedAtChanged);
}

void ChatViewModel::setConversationId(std::optional<QString> id)
{
    assignChanged(*this, conversationId_, std::move(id), &ChatViewModel::conversationIdChanged);
}

void ChatViewModel::setPendingConversationId(std::optional<QString> id)
{
    assignChanged(*this, pendingConversationId_, std::move(id), &ChatViewModel::pendingConversationIdChanged);
}

CodebaseDesignCapability* ChatViewModel::codebase() const
{
    // codebase_ is a raw pointer and may dangle, so it is given out only while the guard on its
    // host object is alive.
    return codebaseHost_ ? codebase_ : nullptr;
}

void ChatViewModel::setCodebase(CodebaseDesignCapability* codebase)
{
    // Hosts are objects of their own; the pointer guard tells when one is gone.
    codebase_ = codebase;
    // The capability type is cast across to QObject to get something the guard can follow. A
    // capability that is not a QObject leaves the guard null, and codebase() then returns none.
    codebaseHost_ = dynamic_cast<QObject*>(codebase);
    emit codebaseChanged();
}

void ChatViewModel::setRefusedSkillId(std::optional<QString> skillId)
{
    assignChanged(*this, refusedSkillId_, std::move(skillId), &ChatViewModel::refusedSkillIdChanged);
}

void ChatViewModel::setTranscriptId(std::optional<QString> id)
{
    assignChanged(*this, transcriptId_, std::move(id), &ChatViewModel::transcriptIdChanged);
}

void ChatViewModel::setDraftAssetId(std::optional<QString> id)
{
    assignChanged(*this, draftAssetId_, std::move(id), &ChatViewModel::draftAssetIdChanged);
}

void ChatViewModel::setNotebookAccess(std::optional<QString> access)
{
    assignChanged(*this, notebookAccess_, std::move(access), &ChatViewModel::notebookAccessChanged);
}

void ChatViewModel::setError(std::optional<QString> error)
{
    assignChanged(*this, error_, std::move(error), &ChatViewModel::errorChanged);
}

void ChatViewModel::setIsLoadingHistory(bool loading)
{
    assignChanged(*this, isLoadingHistory_, loading, &ChatViewModel::isLoadingHistoryChanged);
}

void ChatViewModel::setRawMessages(std::vector<ConversationMessage> messages)
{
    assignChanged(*this, rawMessages_, std::move(messages), &ChatViewModel::rawMessagesChanged);
}

void ChatViewModel::setApiClient(std::shared_ptr<APIClient> client)
{
    // This setter and the two after it signal on each call, even when the same object is set
    // again.
    apiClient_ = std::move(client);
    emit apiClientChanged();
}

void ChatViewModel::setCacheManager(std::shared_ptr<CacheManager> manager)
{
    cacheManager_ = std::move(manager);
    emit cacheManagerChanged();
}

void ChatViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    database_ = std::move(database);
    emit databaseChanged();
}

void ChatViewModel::setStreamingMessageId(std::optional<QString> id)
{
    assignChanged(*this, streamingMessageId_, std::move(id), &ChatViewModel::streamingMessageIdChanged);
}

void ChatViewModel::setStreamingContent(QString content)
{
    assignChanged(*this, streamingContent_, std::move(content), &ChatViewModel::streamingContentChanged);
}

void ChatViewModel::setPendingJobId(std::optional<QString> jobId)
{
    assignChanged(*this, pendingJobId_, std::move(jobId), &ChatViewModel::pendingJobIdChanged);
}

void ChatViewModel::setStreamTask(TaskHandle task)
{
    assignChanged(*this, streamTask_, std::move(task), &ChatViewModel::streamTaskChanged);
}

void ChatViewModel::setStreamController(std::shared_ptr<ChatStreamController> controller)
{
    streamController_ = std::move(controller);
    emit streamControllerChanged();
}

void ChatViewModel::setPollingTask(TaskHandle task)
{
    assignChanged(*this, pollingTask_, std::move(task), &ChatViewModel::pollingTaskChanged);
}

void ChatViewModel::setRebuildTask(TaskHandle task)
{
    assignChanged(*this, rebuildTask_, std::move(task), &ChatViewModel::rebuildTaskChanged);
}

void ChatViewModel::setHistoryObservationTask(TaskHandle task)
{
    assignChanged(*this, historyObservationTask_, std::move(task), &ChatViewModel::historyObservationTaskChanged);
}

void ChatViewModel::setTranscriptResolveTask(TaskHandle task)
{
    assignChanged(*this, transcriptResolveTask_, std::move(task), &ChatViewModel::transcriptResolveTaskChanged);
}

void ChatViewModel::setObservedConversationId(std::optional<QString> id)
{
    assignChanged(*this, observedConversationId_, std::move(id), &ChatViewModel::observedConversationIdChanged);
}

// Stopping is cooperative: the task is asked to stop and its handle dropped, but its code may run
// on until it notices. The signal passed in must be the one that belongs to the given member.
// Without a task nothing is signalled.
void ChatViewModel::cancelTask(TaskHandle& task, void (ChatViewModel::*changed)())
{
    if (!task)
        return;
    task->request_stop();
    task.reset();
    emit(this->*changed)();
}

Timestamp ChatViewModel::now() const
{
    return clock_->now();
}

std::vector<ChatMessage> ChatViewModel::chatMessages() const
{
    // Built afresh on each call from the raw messages, so callers get a snapshot that later
    // changes do not touch.
    std::vector<ChatMessage> messages;
    messages.reserve(rawMessages_.size());
    for (const ConversationMessage& message : rawMessages_)
        messages.push_back(chatMessage(message));
    return messages;
}

// --- Conversation identity, stopping and resetting.

QString ChatViewModel::ensureConversationId()
{
    // Repeated calls give the same id. A new one is stored only as pending, so asking for an id
    // does not yet open a conversation; sendMessage later promotes it.
    if (conversationId_)
        return *conversationId_;
    if (pendingConversationId_)
        return *pendingConversationId_;
    QString id = newChatUuid();
    setPendingConversationId(id);
    return id;
}

void ChatViewModel::stopStreaming(bool notifyServer)
{
    // A pending id is not enough to notify the server: only a conversation that has its real id,
    // with a client set, gets the stop request.
    if (notifyServer && conversationId_ && apiClient_)
        sendStopRequest(apiClient_, *conversationId_);
    cancelTask(streamTask_, &ChatViewModel::streamTaskChanged);
    if (streamController_) {
        // The controller is stopped before it is released, so its own callbacks still run against
        // a complete model, and the fields they may have touched are cleared afterwards.
        streamController_->stop();
        setStreamController(nullptr);
    }
    // From here sendMessage accepts a new question again. The sections already drawn are left as
    // they are.
    setIsStreaming(false);
    setActiveToolName(std::nullopt);
    setActiveProgress(std::nullopt);
    cancelTask(pollingTask_, &ChatViewModel::pollingTaskChanged);
    setPendingJobId(std::nullopt);
    cancelTask(transcriptResolveTask_, &ChatViewModel::transcriptResolveTaskChanged);
}

void ChatViewModel::stopHistoryObservation()
{
    cancelTask(historyObservationTask_, &ChatViewModel::historyObservationTaskChanged);
    // Cleared together with the task, so the id does not name a conversation that is no longer
    // being followed.
    setObservedConversationId(std::nullopt);
    cancelTask(transcriptResolveTask_, &ChatViewModel::transcriptResolveTaskChanged);
}

void ChatViewModel::resetConversation()
{
    // Running work is asked to stop before anything is emptied, so that it does not fill the
    // cleared state again. The server is not told.
    stopStreaming(false);
    stopHistoryObservation();
    cancelTask(rebuildTask_, &ChatViewModel::rebuildTaskChanged);
    setSections({});
    setRawMessages({});
    // Set directly because raiseScrollRevision can only count up; a revision already at 0 is not
    // signalled.
    if (scrollRevision_ != 0) {
        scrollRevision_ = 0;
        emit scrollRevisionChanged();
    }
    endedJobIds_.clear();
    setConversationId(std::nullopt);
    setPendingConversationId(std::nullopt);
    setRefusedSkillId(std::nullopt);
    setTranscriptId(std::nullopt);
    setDraftAssetId(std::nullopt);
    setNotebookAccess(std::nullopt);
    setError(std::nullopt);
    setIsLoadingHistory(false);
}

void ChatViewModel::placeStreamingSection(std::vector<DisplaySection>& sections) const
{
    // streamingMessageId_ must be set, as it is dereferenced unchecked. Only the caller's vector
    // is changed and no signal is sent.
    DisplaySection section = streamingSection(*streamingMessageId_, streamingContent_);
    // Searched from the end, where the current answer normally stands. A section with the same id
    // is replaced in its place, so the answer does not appear twice; without one, it is appended.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        if (it->id() == *streamingMessageId_) {
            *it = std::move(section);
            return;
        }
    }
    sections.push_back(std::move(section));
}

// --- Sending.

void ChatViewModel::sendMessage(QString text, std::optional<QString> model, std::optional<QString> command)
{
    // Blank text, or a question sent while an answer is streaming, is dropped without an error.
    // The text is trimmed only for this test; it is stored and sent as typed.
    if (text.trimmed().isEmpty() || isStreaming_)
        return;
    cancelTask(transcriptResolveTask_, &ChatViewModel::transcriptResolveTaskChanged);
    if (!conversationId_) {
        // The pending id becomes the real one, so whatever was tied to it through
        // ensureConversationId belongs to this conversation. It is set before the pending id is
        // cleared, so observers see no moment without an id.
        setConversationId(pendingConversationId_ ? *pendingConversationId_ : newChatUuid());
        setPendingConversationId(std::nullopt);
    }
    setRefusedSkillId(std::nullopt);

    ConversationMessage question;
    question.id = newChatUuid();
    question.type = QStringLiteral("agentQuery");
    question.sender = QStringLiteral("user");
    question.content = text;
    question.date = now();
    // Appended in place and signalled by hand, which spares copying and comparing the whole list
    // in the setter.
    rawMessages_.push_back(question);
    emit rawMessagesChanged();

    setStreamingMessageId(newChatUuid());
    setStreamingContent(QString());
    // Set before the send task starts, so a second call made meanwhile is turned away by the check
    // at the top.
    setIsStreaming(true);
    // The question's own date is reused, so the stream's start and the shown question agree
    // exactly.
    setStreamStartedAt(question.date);
    setActiveProgress(std::nullopt);
    setError(std::nullopt);
    std::shared_ptr<ChatStreamController> controller = makeStreamController();
    setStreamController(controller);

    // The question and the still empty answer are added under one signal, so views never draw one
    // without the other. The answer's section has no rows until text arrives.
    sections_.push_back(DisplaySection::UserQuery{question.id, text, question.date});
    sections_.push_back(streamingSection(*streamingMessageId_, QString()));
    emit sectionsChanged();
    raiseScrollRevision();

    // Started last, when ids, sections and controller are in place for whatever the task reports.
    // The controller is shared with the model, and the question is moved only now because the
    // section above still needed its id and date.
    startSendTask(SendRequest{text, std::move(model), std::move(command), std::move(controller), std::move(question)});
}

} // namespace keldra
