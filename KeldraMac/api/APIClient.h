#pragma once

#include "APITransport.h"
#include "RequestBuilder.h"
#include "api/models/IncomingMessageAction.h"
#include "api/models/ThreadReplies.h"
#include "models/AdapterSuccessResponse.h"
#include "models/AssetGenerateRequest.h"
#include "models/AssetGenerationAcknowledgment.h"
#include "models/APITaskItem.h"
#include "models/AttendeesUpdateResponse.h"
#include "models/CaptureInputValue.h"
#include "models/ChatSkillPlatform.h"
#include "models/ChatSkillSurface.h"
#include "models/ChatSkillsResponse.h"
#include "models/CodebaseRunStatusResponse.h"
#include "models/CodingAgentSessionReply.h"
#include "models/CodingAgentSessionReport.h"
#include "models/CreateAssetRequest.h"
#include "models/CreateAssetResponse.h"
#include "models/CreateTaskRequest.h"
#include "models/DesignSearchResponse.h"
#include "models/DraftCancelResult.h"
#include "models/DraftRewriteResult.h"
#include "models/EmailHeaderEdits.h"
#include "models/ImproveNotesResult.h"
#include "models/MemoryAudioResponse.h"
#include "models/MemoryAudioUploadRequest.h"
#include "models/MemoryDetailResponse.h"
#include "models/MemorySearchResponse.h"
#include "models/MutationResponse.h"
#include "models/PipelineJobsResponse.h"
#include "models/PlanHeaderEdits.h"
#include "models/PlanStepEdits.h"
#include "models/RetranscribeResponse.h"
#include "models/StartedThreadAction.h"
#include "models/TTSStatusResponse.h"
#include "models/TaskPlan.h"
#include "models/TextNoteCreated.h"
#include "models/TextNoteNaming.h"
#include "models/ThreadDetailResponse.h"
#include "models/ThreadMove.h"
#include "models/ThreadMoveResult.h"
#include "models/ThreadRefreshChoice.h"
#include "models/ThreadSectionResponse.h"
#include "models/ThreadsResponse.h"

#include <map>
#include <memory>

namespace keldra {

// The typed client of the backend's private API. Holds no mutable state; every operation builds
// its request with the transport's builder and sends it through the transport.
class APIClient {
public:
    using Headers = std::map<QString, QString>;

    // The reply of calls that return nothing: any well-formed JSON is accepted.
    struct EmptyResponse {};
    // The reply of several changes: {"success": Boolean}, the member required.
    struct SuccessResponse {
        bool success = false;
    };

    APIClient(std::shared_ptr<APITransport> transport, std::shared_ptr<RequestBuilder> requestBuilder);

    APITransport& transport() const { return *transport_; }
    RequestBuilder& requestBuilder() const { return *requestBuilder_; }

    // Request helpers: reads retry once after a transient network failure, changes never.
    // Reply and body types need a JsonCoder (include core/JsonCoder.h where they are used).
    template <class Reply>
    QCoro::Task<Reply> get(QString path, Headers headers = {}) const
    {
        return execute<Reply>(makeEndpoint(HTTPMethod::get, std::move(path), std::nullopt, std::move(headers)));
    }

    template <class Reply, class Body>
    QCoro::Task<Reply> post(QString path, Body body, Headers headers = {}) const
    {
        return execute<Reply>(
            makeEndpoint(HTTPMethod::post, std::move(path), AnyEncodable(std::move(body)), std::move(headers)));
    }

    template <class Reply, class Body>
    QCoro::Task<Reply> put(QString path, Body body, Headers headers = {}) const
    {
        return execute<Reply>(
            makeEndpoint(HTTPMethod::put, std::move(path), AnyEncodable(std::move(body)), std::move(headers)));
    }

    template <class Reply, class Body>
    QCoro::Task<Reply> patch(QString path, Body body, Headers headers = {}) const
    {
        return execute<Reply>(
            makeEndpoint(HTTPMethod::patch, std::move(path), AnyEncodable(std::move(body)), std::move(headers)));
    }

    template <class Reply>
    QCoro::Task<Reply> delete_(QString path) const
    {
        return execute<Reply>(makeEndpoint(HTTPMethod::delete_, std::move(path), std::nullopt, {}));
    }
    // The plain form: the reply is decoded as EmptyResponse and dropped.
    QCoro::Task<void> delete_(QString path) const;

    // The raw reply of a read with an entity tag: no body for 304; no status is an error here.
    QCoro::Task<ConditionalReply> getConditional(QString path, std::optional<QString> etag) const;

    // One path segment: percent-encoded so no character ends the segment or starts a query;
    // letters, digits and "-" stay as they are. An empty, "." or ".." segment would change which
    // endpoint is called: it is refused with URLError(badURL).
    static QString pathSegment(const QString& identifier);
    // A query value: everything but unreserved characters (letters, digits, "-", ".", "_", "~")
    // percent-encoded as UTF-8.
    static QString queryValue(const QString& text);
    // Stricter: everything but ASCII letters and digits percent-encoded.
    static QString strictQueryValue(const QString& text);

    // The account and the items of the lists. deleteTask and deleteConversation move the item to
    // the trash.
    QCoro::Task<void> deleteAccount() const;
    // The revocation of every session of the account on the given server, with its ID token; sent
    // outside the transport, since it runs while signing out.
    static URLRequest revokeSessionsRequest(const QUrl& server, const QString& idToken);
    // Not retried; the backend answers with the new task or asset.
    QCoro::Task<APITaskItem> createTask(CreateTaskRequest request) const;
    QCoro::Task<void> deleteTask(QString id) const;
    QCoro::Task<void> deleteConversation(QString id) const;
    QCoro::Task<CreateAssetResponse> createAsset(CreateAssetRequest request) const;

    // Chat and coding-agent sessions, adapter changes and pipeline jobs.
    QCoro::Task<CodingAgentSessionReply> askChatSession(QString chatId, CodingAgentSessionReport report) const;
    QCoro::Task<void> endChatSession(QString chatId, std::optional<QString> workerId) const;
    QCoro::Task<CodingAgentSessionReply> assetCodingAgentSession(QString id, CodingAgentSessionReport report) const;
    QCoro::Task<void> endAssetCodingAgentSession(QString id, std::optional<QString> workerId) const;
    QCoro::Task<ChatSkillsResponse> chatSkills(ChatSkillSurface surface, ChatSkillPlatform platform,
        std::optional<QString> conversationId, std::optional<QString> assetId) const;
    // Each adapter change returns the reply's "success"; false is no failure. The deletion time is
    // the clock's current time.
    QCoro::Task<bool> deleteAdapterTranscript(QString id, const Clock& clock = Clock::system()) const;
    QCoro::Task<bool> moveAdapterTranscript(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<bool> moveAdapterTask(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<bool> setAdapterTaskFavorite(QString id, bool isFavorite) const;
    QCoro::Task<bool> moveAdapterConversation(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<bool> setAdapterConversationFavorite(QString id, bool isFavorite) const;
    QCoro::Task<bool> moveAdapterAsset(QString id, std::optional<QString> workspaceId) const;
    QCoro::Task<PipelineJobsResponse> pipelineJobs(std::optional<QString> status, qint64 limit) const;

    // Threads: the list, one Thread in full, the changes to one Thread and the re-index of all.
    QCoro::Task<ThreadsResponse> threads(std::optional<QString> cursor, qint64 limit) const;
    QCoro::Task<ThreadDetailResponse> thread(QString id) const;
    QCoro::Task<IncomingMessageAnswer> markIncomingMessage(QString threadId, QString messageId,
        IncomingMessageAction action) const;
    QCoro::Task<TTSStatusResponse> threadSpeech(QString id) const;
    QCoro::Task<TTSStatusResponse> requestThreadSpeech(QString id, std::optional<QString> summary) const;
    QCoro::Task<MutationResponse> updateThread(QString id, QString subject) const;
    QCoro::Task<MutationResponse> setThreadFavorite(QString id, bool isFavorite) const;
    QCoro::Task<SuccessResponse> dismissThreadStatus(QString id) const;
    QCoro::Task<ThreadStatusRefreshResponse> refreshThreadStatus(QString id) const;
    QCoro::Task<OpenedRecommendedAction> openRecommendedAction(QString threadId, QString actionId) const;
    QCoro::Task<ThreadSectionResponse> resolveThread(QString id) const;
    QCoro::Task<ThreadSectionResponse> unresolveThread(QString id) const;
    QCoro::Task<ThreadMoveResult> setThreadUserState(QString id, ThreadMove choice) const;
    QCoro::Task<StartedThreadAction> startThreadAction(QString threadId, std::optional<QString> title,
        std::optional<QString> capabilityId) const;
    QCoro::Task<SuccessResponse> restoreThread(QString id) const;
    QCoro::Task<MutationResponse> moveThread(QString id, std::optional<QString> workspaceId) const;
    // Starts the rebuild, then reads its status every pollInterval until it completes, at most
    // maxPolls times (a negative count polls not at all). Throws ThreadReindexError when the job
    // failed or the polls ran out.
    QCoro::Task<void> reindexThreads(ThreadRefreshChoice mode, std::chrono::milliseconds pollInterval,
        qint64 maxPolls) const;

    // Memories and text notes.
    QCoro::Task<MemoryDetailResponse> memory(QString id) const;
    QCoro::Task<MemoryAudioResponse> memoryAudio(QString id) const;
    // Announces the local file, then PUTs its bytes to the storage address of the answer through a
    // separate session, without authorisation. Only a 2xx answer counts as stored.
    QCoro::Task<void> uploadMemoryAudio(QString id, QUrl file, MemoryAudioKind kind) const;
    QCoro::Task<MutationResponse> setMemoryNotes(QString id, QString notes) const;
    QCoro::Task<AttendeesUpdateResponse> setMemoryAttendees(QString id, std::vector<QString> attendees) const;
    QCoro::Task<MutationResponse> setMemoryTitle(QString id, QString title) const;
    QCoro::Task<MutationResponse> setMemoryFavorite(QString id, bool isFavorite) const;
    QCoro::Task<SuccessResponse> setMemoryCapture(QString id, QString captureType,
        std::map<QString, CaptureInputValue> captureInputs) const;
    QCoro::Task<MemorySearchResponse> searchMemories(QString query, qint64 limit) const;
    // The id is the caller's choice and travels in the body.
    QCoro::Task<TextNoteCreated> createTextNote(QString id, std::optional<QString> title) const;
    QCoro::Task<TextNoteNaming> nameTextNote(QString id) const;
    QCoro::Task<ImproveNotesResult> improveMemoryNotes(QString id, QString text) const;
    QCoro::Task<RetranscribeResponse> retranscribeMemory(QString id, std::optional<QString> model,
        bool overwriteEdits) const;

    // Asset generation: asks the backend to write an asset and waits only until the job is
    // acknowledged. A request without a model takes chosenModel, the user's chosen chat model.
    // Throws AssetGenerationRefusal when the backend fails the generation, and AssetGenerationError
    // when the stream ends (or a line grows past 1 MiB) before an outcome.
    QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request, QString chosenModel) const;

    // Documents, assets and task plans.
    QCoro::Task<DesignSearchResponse> searchDocuments(QString query, std::optional<QString> kind, qint64 limit) const;
    QCoro::Task<MutationResponse> setAssetContent(QString id, QString content) const;
    QCoro::Task<MutationResponse> setAssetEmailHeaders(QString id, EmailHeaderEdits headers) const;
    QCoro::Task<MutationResponse> updateAsset(QString id, QString title) const;
    QCoro::Task<MutationResponse> setAssetFavorite(QString id, bool isFavorite) const;
    QCoro::Task<DraftRewriteResult> rewriteAsset(QString id, QString kind) const;
    QCoro::Task<DraftCancelResult> cancelAssetGeneration(QString id) const;
    QCoro::Task<CodebaseRunStatusResponse> codebaseRunStatus(QString assetId) const;
    // The id of the first asset made for the task's action; none when there is none.
    QCoro::Task<std::optional<QString>> assets(QString taskId, QString actionId) const;
    // A plan whose task id is empty carries the requested one.
    QCoro::Task<TaskPlan> taskPlan(QString id) const;
    QCoro::Task<TaskPlan> editTaskPlan(QString id, std::optional<PlanHeaderEdits> header,
                                       std::optional<std::map<QString, PlanStepEdits>> steps) const;
    // The reply must carry the stored "step"; it is not returned.
    QCoro::Task<void> editPlanStep(QString id, PlanStepEdits edits) const;

private:
    static Endpoint makeEndpoint(HTTPMethod method, QString path, std::optional<AnyEncodable> body, Headers headers);

    // The one coroutine per reply type: the request is built, sent and decoded by the transport.
    template <class Reply>
    QCoro::Task<Reply> execute(Endpoint endpoint) const
    {
        std::optional<Reply> result;
        APITransport::Decode decode = [&result](const json::Json& j) { result.emplace(json::JsonCoder<Reply>::decode(j)); };
        QString replyTypeName = typeName<Reply>();
        auto sending = transport_->sendEndpoint(std::move(endpoint), std::move(replyTypeName), std::move(decode));
        co_await std::move(sending);
        co_return std::move(*result);
    }

    std::shared_ptr<APITransport> transport_;
    std::shared_ptr<RequestBuilder> requestBuilder_;
};

void from_json(const json::Json& j, APIClient::EmptyResponse&);
void from_json(const json::Json& j, APIClient::SuccessResponse& reply);

} // namespace keldra
