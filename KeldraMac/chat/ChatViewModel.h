#pragma once

#include "api/models/ChatMessage.h"
#include "api/models/CodingAgentSessionReport.h"
#include "api/models/ConversationMessage.h"
#include "api/models/WorkflowProgressData.h"
#include "chat/DisplaySection.h"
#include "core/Clock.h"
#include "core/ShapePause.h"
#include "core/Timestamp.h"
#include "storage/SerialQueue.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class APIClient;
class AppDatabase;
class CacheManager;
class ChatStreamController;
class CodebaseDesignCapability;

// One chat conversation: its messages as stored and exchanged, the sections the chat views draw,
// an answer being streamed, and the background work that loads, observes, sends, polls and resolves.
// One exists per chat surface (a tab's chat, the chat beside a document, a memory's chat).
//
// Main thread only. Setters notify only when the value differs; assigning a service (client, cache,
// database, codebase, stream controller), changing a list in place and raising scrollRevision
// always notify. Every stored task is a stop source: replacing or cancelling one requests its stop,
// and the task checks it, and that the model still exists, after each of its awaits.
class ChatViewModel final : public QObject {
    Q_OBJECT

public:
    // A stored task: the work runs detached and bound to the model; stopping the source ends its
    // effects at its next await.
    using TaskHandle = std::shared_ptr<std::stop_source>;

    // The pause before each poll of a background job, and how many polls are made before giving up.
    static constexpr std::chrono::milliseconds jobPollInterval{4000};
    static constexpr int maxJobPolls = 75;

    explicit ChatViewModel(QObject* parent = nullptr);
    ~ChatViewModel() override;

    // --- Observable state, in the order the conversation model keeps it.

    // What the chat views draw: user questions, assistant answers and asset cards, in order.
    const std::vector<DisplaySection>& sections() const { return sections_; }
    void setSections(std::vector<DisplaySection> sections);
    // Counts the changes the chat views follow to the end of the conversation; carries no other meaning.
    int scrollRevision() const { return scrollRevision_; }
    void raiseScrollRevision();
    // An answer has been asked for and has not yet finished, failed or been stopped.
    bool isStreaming() const { return isStreaming_; }
    void setIsStreaming(bool streaming);
    // The tool the assistant uses right now.
    const std::optional<QString>& activeToolName() const { return activeToolName_; }
    void setActiveToolName(std::optional<QString> name);
    // The latest workflow progress of the running answer.
    const std::optional<WorkflowProgressData>& activeProgress() const { return activeProgress_; }
    void setActiveProgress(std::optional<WorkflowProgressData> progress);
    // When the latest send started; the end of an answer leaves it.
    const std::optional<Timestamp>& streamStartedAt() const { return streamStartedAt_; }
    void setStreamStartedAt(std::optional<Timestamp> startedAt);
    const std::optional<QString>& conversationId() const { return conversationId_; }
    void setConversationId(std::optional<QString> id);
    // Reserved before the first message is sent (ensureConversationId()).
    const std::optional<QString>& pendingConversationId() const { return pendingConversationId_; }
    void setPendingConversationId(std::optional<QString> id);
    // The codebase this chat may ask, held weakly: none once its host is gone.
    CodebaseDesignCapability* codebase() const;
    void setCodebase(CodebaseDesignCapability* codebase);
    // The command the server refused as not ready on the last send; cleared by every send.
    const std::optional<QString>& refusedSkillId() const { return refusedSkillId_; }
    void setRefusedSkillId(std::optional<QString> skillId);
    // The memory transcript the chat belongs to; sent with messages until one has been accepted.
    const std::optional<QString>& transcriptId() const { return transcriptId_; }
    void setTranscriptId(std::optional<QString> id);
    // The document the chat belongs to; sent with each message.
    const std::optional<QString>& draftAssetId() const { return draftAssetId_; }
    void setDraftAssetId(std::optional<QString> id);
    const std::optional<QString>& notebookAccess() const { return notebookAccess_; }
    void setNotebookAccess(std::optional<QString> access);
    // The last error shown to the user.
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error);
    // A history load runs and nothing was shown when it began.
    bool isLoadingHistory() const { return isLoadingHistory_; }
    void setIsLoadingHistory(bool loading);
    const std::vector<ConversationMessage>& rawMessages() const { return rawMessages_; }
    void setRawMessages(std::vector<ConversationMessage> messages);
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    void setApiClient(std::shared_ptr<APIClient> client);
    const std::shared_ptr<CacheManager>& cacheManager() const { return cacheManager_; }
    void setCacheManager(std::shared_ptr<CacheManager> manager);
    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    void setDatabase(std::shared_ptr<AppDatabase> database);
    // The send task of the current answer.
    const TaskHandle& streamTask() const { return streamTask_; }
    // The consumer of the current answer's row.
    const std::shared_ptr<ChatStreamController>& streamController() const { return streamController_; }
    // The id of the answer being streamed, which is also its section's id.
    const std::optional<QString>& streamingMessageId() const { return streamingMessageId_; }
    void setStreamingMessageId(std::optional<QString> id);
    // The answer text received so far.
    const QString& streamingContent() const { return streamingContent_; }
    void setStreamingContent(QString content);
    // The background job being followed, and the task polling it.
    const std::optional<QString>& pendingJobId() const { return pendingJobId_; }
    void setPendingJobId(std::optional<QString> jobId);
    const TaskHandle& pollingTask() const { return pollingTask_; }
    const TaskHandle& rebuildTask() const { return rebuildTask_; }
    const TaskHandle& historyObservationTask() const { return historyObservationTask_; }
    const TaskHandle& transcriptResolveTask() const { return transcriptResolveTask_; }
    // The conversation the history observation follows.
    const std::optional<QString>& observedConversationId() const { return observedConversationId_; }

    // The messages in their plain form: sender user only for the exact sender "user".
    std::vector<ChatMessage> chatMessages() const;

    // Time source for message dates, and the pause between job polls; tests inject their own.
    void setClock(const Clock& clock) { clock_ = &clock; }
    void setPollPause(ShapePause pause) { pollPause_ = std::move(pause); }

    // --- History.

    // Loads the messages of conversationId from the local rows (observing them from then on), or,
    // when there are none and nothing is shown, from the model cache.
    QCoro::Task<void> loadHistory();
    // Makes the messages read from the local rows the conversation's history, keeping the user's
    // messages the server has not confirmed yet and the answer that streams.
    QCoro::Task<void> applyHistory(std::vector<ConversationMessage> messages, QString conversationId);
    // Starts following the conversation's rows; one already following it is left running.
    void startHistoryObservation(const QString& conversationId, std::shared_ptr<AppDatabase> database);
    // Stops following the conversation's rows and any wait for a transcript's conversation.
    void stopHistoryObservation();
    // The cached messages as conversation messages, converted on the section queue.
    QCoro::Task<std::vector<ConversationMessage>> convertCachedMessages(std::vector<ChatMessage> messages);
    // The display sections of the messages, built on the section queue.
    QCoro::Task<std::vector<DisplaySection>> computeSectionsInBackground(std::vector<ConversationMessage> messages);
    // Rebuilds the sections from rawMessages; a newer rebuild drops an older one's result.
    void rebuildSections();
    // The server's messages plus the user's messages it has not confirmed yet, in date order.
    std::vector<ConversationMessage> mergeUnconfirmedUserMessages(const std::vector<ConversationMessage>& serverMessages) const;

    // --- Sending and stopping.

    // Ignored when the text is blank or an answer is running; otherwise the question and an empty
    // answer join the conversation and the send starts. The model id is the user's chosen one, the
    // command a skill chosen in the compose box.
    void sendMessage(QString text, std::optional<QString> model = std::nullopt,
                     std::optional<QString> command = std::nullopt);
    // Stops the answer here; with notifyServer, also asks the server to stop it (not awaited).
    void stopStreaming(bool notifyServer);
    // The conversation's id, reserving a new one before the first message when there is none.
    QString ensureConversationId();
    // The answer's section takes the id of the backend's message row.
    void adoptServerMessageId(const QString& messageId);
    // Back to a new, empty conversation: stops the answer locally and the observation, clears the
    // conversation and its context. Keeps the services and the last streamed text.
    void resetConversation();

    // --- Streaming callbacks of the answer's controller.

    void handleStreamContent();
    void handleToolName(std::optional<QString> name);
    void handleProgress(std::optional<WorkflowProgressData> progress);
    // The answer is done: it joins the messages, is saved to the cache and the rows are read again.
    void finalizeStream();
    void handleStreamError(const QString& message);

    // --- Background jobs.

    // Follows the first job an answer started that no later answer has answered.
    void resumeBackgroundJobIfNeeded();
    void startJobPolling(const QString& jobId);

    // --- Memory transcript.

    // Binds the chat to a memory transcript: loads its conversation, or waits for one to appear.
    QCoro::Task<void> attachTranscript(QString transcriptId);
    // The transcript's conversation in the local database: the newest live conversation row, else
    // the conversation of the newest live message of the transcript.
    static std::optional<QString> conversationId(const QString& forTranscript, SQLite::Database& in);
    void startTranscriptResolution(const QString& transcriptId, std::shared_ptr<AppDatabase> database);

signals:
    void sectionsChanged();
    void scrollRevisionChanged();
    void isStreamingChanged();
    void activeToolNameChanged();
    void activeProgressChanged();
    void streamStartedAtChanged();
    void conversationIdChanged();
    void pendingConversationIdChanged();
    void codebaseChanged();
    void refusedSkillIdChanged();
    void transcriptIdChanged();
    void draftAssetIdChanged();
    void notebookAccessChanged();
    void errorChanged();
    void isLoadingHistoryChanged();
    void rawMessagesChanged();
    void apiClientChanged();
    void cacheManagerChanged();
    void databaseChanged();
    void streamTaskChanged();
    void streamControllerChanged();
    void streamingMessageIdChanged();
    void streamingContentChanged();
    void pendingJobIdChanged();
    void pollingTaskChanged();
    void rebuildTaskChanged();
    void historyObservationTaskChanged();
    void transcriptResolveTaskChanged();
    void observedConversationIdChanged();

private:
    // What the send task is given: the text, model and command as passed to sendMessage, the
    // answer's controller and the question as it joined the messages.
    struct SendRequest {
        QString text;
        std::optional<QString> model;
        std::optional<QString> command;
        std::shared_ptr<ChatStreamController> controller;
        ConversationMessage question;
    };

    void setStreamTask(TaskHandle task);
    void setStreamController(std::shared_ptr<ChatStreamController> controller);
    void setPollingTask(TaskHandle task);
    void setRebuildTask(TaskHandle task);
    void setHistoryObservationTask(TaskHandle task);
    void setTranscriptResolveTask(TaskHandle task);
    void setObservedConversationId(std::optional<QString> id);
    // Requests the task's stop and clears the field.
    void cancelTask(TaskHandle& task, void (ChatViewModel::*changed)());
    // Places the answer's provisional section: replaces the last section with its id, else appends.
    void placeStreamingSection(std::vector<DisplaySection>& sections) const;
    std::shared_ptr<ChatStreamController> makeStreamController();

    // The asynchronous work, each bound to the model and ended by its stop source.
    void startSendTask(SendRequest request);
    QCoro::Task<void> runSend(std::shared_ptr<SendRequest> request, std::stop_token stop);
    void handleSendFailure(const std::exception_ptr& failure, const SendRequest& request);
    // Ends the answer with an error text: the streaming state goes and the sections are rebuilt.
    void endAnswer(const QString& errorText);
    static void sendStopRequest(std::shared_ptr<APIClient> client, QString conversationId);
    // The conversation's live messages from the local rows, read off the main thread.
    static QCoro::Task<void> readConversation(std::shared_ptr<AppDatabase> database, QString conversationId,
                                              std::vector<ConversationMessage>& messages);
    // The section-queue steps in the form a Bound awaits: the result lands in the given variable.
    QCoro::Task<void> convertCachedInto(std::vector<ChatMessage> messages, std::vector<ConversationMessage>& converted);
    QCoro::Task<void> computeSectionsInto(std::vector<ConversationMessage> messages, std::vector<DisplaySection>& sections);
    // Section builds are numbered as they are asked for; a build that ends after a later one has
    // been shown is stale (an already finished build resumes its caller at once, ahead of the queue).
    std::uint64_t askSections() { return ++sectionsAsked_; }
    bool isStaleSections(std::uint64_t ticket);
    // The follow-ups of a finished answer.
    void saveToCache(std::vector<ChatMessage> messages, QString conversationId);
    void rereadRows(QString conversationId);
    void reloadHistory();
    Timestamp now() const;

    std::vector<DisplaySection> sections_;
    std::uint64_t sectionsAsked_ = 0;
    std::uint64_t sectionsShown_ = 0;
    int scrollRevision_ = 0;
    bool isStreaming_ = false;
    std::optional<QString> activeToolName_;
    std::optional<WorkflowProgressData> activeProgress_;
    std::optional<Timestamp> streamStartedAt_;
    std::optional<QString> conversationId_;
    std::optional<QString> pendingConversationId_;
    // The host of the codebase as an object, so that the weak reference knows when it is gone.
    QPointer<QObject> codebaseHost_;
    CodebaseDesignCapability* codebase_ = nullptr;
    std::optional<QString> refusedSkillId_;
    std::optional<QString> transcriptId_;
    std::optional<QString> draftAssetId_;
    std::optional<QString> notebookAccess_;
    std::optional<QString> error_;
    bool isLoadingHistory_ = false;
    std::vector<ConversationMessage> rawMessages_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<CacheManager> cacheManager_;
    std::shared_ptr<AppDatabase> database_;
    TaskHandle streamTask_;
    std::shared_ptr<ChatStreamController> streamController_;
    std::optional<QString> streamingMessageId_;
    QString streamingContent_;
    std::optional<QString> pendingJobId_;
    TaskHandle pollingTask_;
    // Jobs the backend reported as ended: a later history change must not follow them again.
    std::set<QString> endedJobIds_;
    TaskHandle rebuildTask_;
    TaskHandle historyObservationTask_;
    TaskHandle transcriptResolveTask_;
    std::optional<QString> observedConversationId_;

    const Clock* clock_;
    ShapePause pollPause_;
    // Sections and cached messages are computed here, in the order asked, never on the main thread.
    // Shared with the work on it, so a released model never waits for it.
    std::shared_ptr<SerialQueue> sectionComputeQueue_;
};

} // namespace keldra
