/*
 * Connects the interfaces that grounded drafts and sessions use to the backend client and the
 * local codebase service. Three adapters forward backend calls through an endpoint object built
 * for each call, and a fourth forwards to the managed service; the factory functions return them
 * as interface pointers, so callers never name the concrete classes. The adapters catch nothing,
 * so a failed call surfaces where its task is awaited. requestAttach instead works on top of the
 * hosting interface and returns a failure of the request as text.
 */
#include "codebase/GroundedDesignHosting.h"

#include "api/APIClient.h"
#include "api/catalog/ChatSessionEndpoints.h"
#include "api/catalog/DocumentEndpoints.h"
#include "api/catalog/GenerationEndpoints.h"
#include "codebase/CodebaseServiceError.h"
#include "core/Detached.h"
#include "core/Error.h"

namespace keldra {

namespace {

class ClientGeneration final : public CodebaseGenerationAPI {
public:
    explicit ClientGeneration(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request) override
    {
        // This copy lives in the coroutine frame and keeps the client alive until the reply
        // arrives, even if the adapter is destroyed while the call is waiting. Reading client_
        // after the await would lose that protection. The other backend methods here follow the
        // same pattern.
        const std::shared_ptr<APIClient> client = client_;
        auto generating = GenerationEndpoints(*client).generateAsset(std::move(request));
        co_return co_await std::move(generating);
    }

    QCoro::Task<void> cancelAssetGeneration(QString assetID) override
    {
        const std::shared_ptr<APIClient> client = client_;
        auto cancelling = DocumentEndpoints(*client).cancelAssetGeneration(std::move(assetID));
        co_await std::move(cancelling);
    }

    QCoro::Task<CodebaseRunStatusResponse> codebaseRun(QString assetID) override
    {
        const std::shared_ptr<APIClient> client = client_;
        auto asking = DocumentEndpoints(*client).codebaseRunStatus(std::move(assetID));
        co_return co_await std::move(asking);
    }

private:
    std::shared_ptr<APIClient> client_;
};

// Sessions here are keyed by a document's asset ID. ClientAskSessions has the same method shapes
// but takes a conversation ID and uses other endpoints. Both IDs are plain QStrings, so the
// compiler won't notice if they are mixed up.
class ClientCodingAgentSessions final : public CodingAgentSessionAPI {
public:
    explicit ClientCodingAgentSessions(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<CodingAgentSessionReply> report(QString assetID, CodingAgentSessionReport report) override
    {
        const std::shared_ptr<APIClient> client = client_;
        auto posting = ChatSessionEndpoints(*client).assetCodingAgentSession(std::move(assetID), std::move(report));
        co_return co_await std::move(posting);
    }

    QCoro::Task<void> end(QString assetID, QString workerID) override
    {
        const std::shared_ptr<APIClient> client = client_;
        auto ending = ChatSessionEndpoints(*client).endAssetCodingAgentSession(std::move(assetID), std::move(workerID));
        co_await std::move(ending);
    }

private:
    std::shared_ptr<APIClient> client_;
};

class ClientAskSessions final : public AskSessionAPI {
public:
    explicit ClientAskSessions(std::shared_ptr<APIClient> client) : client_(std::move(client)) {}

    QCoro::Task<CodingAgentSessionReply> report(QString conversationID, CodingAgentSessionReport report) override
    {
        const std::shared_ptr<APIClient> client = client_;
        auto posting = ChatSessionEndpoints(*client).askChatSession(std::move(conversationID), std::move(report));
        co_return co_await std::move(posting);
    }

    QCoro::Task<void> end(QString conversationID, QString workerID) override
    {
        const std::shared_ptr<APIClient> client = client_;
        auto ending = ChatSessionEndpoints(*client).endChatSession(std::move(conversationID), std::move(workerID));
        co_await std::move(ending);
    }

private:
    std::shared_ptr<APIClient> client_;
};

class ServiceHosting final : public CodebaseDesignHosting {
public:
    explicit ServiceHosting(ManagedCodebaseService& service) : service_(service) {}

    // Not a coroutine: it hands back the service's own task, so nothing of this adapter is needed
    // once the call has returned. The same holds for releaseRun and request.
    QCoro::Task<PreparedDesign> prepare(QUuid designID, SessionSummaryPurpose purpose, QString folder,
                                        std::optional<QString> codexPath, QString label) override
    {
        return service_.prepare(designID, purpose, std::move(folder), std::move(codexPath), std::move(label));
    }

    QCoro::Task<void> releaseRun(QUuid designID, ServiceCommandReleaseRunReason reason) override
    {
        return service_.releaseRun(designID, reason);
    }

    QCoro::Task<ServiceMessage> request(ServiceCommand command) override { return service_.request(std::move(command)); }

    void markAttached(const QUuid& designID) override
    {
        const auto found = service_.designs().find(designID);
        // The session may already have ended by the time the attach is confirmed; then there is
        // nothing to mark, and no session is created.
        if (found == service_.designs().end())
            return;
        // Edits a copy and passes it to updateDesign, so the change goes through the service and
        // not straight into its map. The other fields keep the values they had when the copy was
        // made.
        CodebaseDesignSession session = found->second;
        session.state = CodebaseDesignSession::State::attached;
        service_.updateDesign(session);
    }

    std::optional<CodebaseDesignSession> design(const QUuid& designID) const override
    {
        const auto found = service_.designs().find(designID);
        // Returns a copy, so the caller holds no reference into the service's map, and later
        // changes to the session don't show in it.
        return found == service_.designs().end() ? std::nullopt : std::optional(found->second);
    }

    void setDesignEndedHandler(std::function<void(const QUuid&)> handler) override
    {
        // Assignment replaces whichever handler was set before, and an empty function leaves none.
        service_.onDesignEnded = std::move(handler);
    }

private:
    ManagedCodebaseService& service_;
};

} // namespace

std::unique_ptr<CodebaseGenerationAPI> makeCodebaseGenerationAPI(std::shared_ptr<APIClient> client)
{
    // The adapter takes over the caller's share of the client, so the client lives at least as
    // long as the adapter.
    return std::make_unique<ClientGeneration>(std::move(client));
}

std::unique_ptr<CodingAgentSessionAPI> makeCodingAgentSessionAPI(std::shared_ptr<APIClient> client)
{
    return std::make_unique<ClientCodingAgentSessions>(std::move(client));
}

std::unique_ptr<AskSessionAPI> makeAskSessionAPI(std::shared_ptr<APIClient> client)
{
    return std::make_unique<ClientAskSessions>(std::move(client));
}

std::unique_ptr<CodebaseDesignHosting> makeCodebaseDesignHosting(ManagedCodebaseService& service)
{
    return std::make_unique<ServiceHosting>(service);
}

QCoro::Task<std::optional<QString>> requestAttach(CodebaseDesignHosting& host, PreparedDesign prepared,
                                                  CodingAgentSessionReply reply)
{
    // Both optionals are dereferenced unchecked, so the caller must have made sure that the reply
    // carries a run ID and a revision.
    ServiceCommand command{ServiceCommandAttachRun{designText(prepared.designID), prepared.workerID, *reply.runId,
                                                   *reply.revision, prepared.reading}};
    std::optional<ServiceMessage> answer;
    std::exception_ptr failure;
    auto asking = host.request(std::move(command));
    auto kept = keepingFailure(std::move(asking), answer, failure);
    co_await std::move(kept);
    // The failure test must come first, because answer is only filled when the request succeeded.
    // A reply of any other kind than ok counts as a failure too, so both cases end in the same
    // text conversion below.
    if (!failure && !std::holds_alternative<ServiceMessageOk>(answer->value))
        failure = std::make_exception_ptr(CodebaseServiceError::protocolFailure(QStringLiteral("unexpected reply to attach")));
    if (!failure)
        co_return std::nullopt;
    co_return describe(failure);
}

} // namespace keldra
