#pragma once

#include "api/models/AssetGenerateRequest.h"
#include "api/models/AssetGenerationAcknowledgment.h"
#include "api/models/CodebaseRunStatusResponse.h"
#include "api/models/CodingAgentSessionReply.h"
#include "api/models/CodingAgentSessionReport.h"
#include "codebase/ManagedCodebaseService.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace keldra {

class APIClient;

// The backend calls a grounded draft makes.
class CodebaseGenerationAPI {
public:
    virtual ~CodebaseGenerationAPI() = default;
    // A request without a model is sent with the user's chosen chat model.
    virtual QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request) = 0;
    virtual QCoro::Task<void> cancelAssetGeneration(QString assetID) = 0;
    virtual QCoro::Task<CodebaseRunStatusResponse> codebaseRun(QString assetID) = 0;
};

// The local codebase service as a grounded draft uses it.
class CodebaseDesignHosting {
public:
    virtual ~CodebaseDesignHosting() = default;
    virtual QCoro::Task<PreparedDesign> prepare(QUuid designID, SessionSummaryPurpose purpose, QString folder,
                                                std::optional<QString> codexPath, QString label) = 0;
    virtual QCoro::Task<void> releaseRun(QUuid designID, ServiceCommandReleaseRunReason reason) = 0;
    virtual QCoro::Task<ServiceMessage> request(ServiceCommand command) = 0;
    // The design's session, while the service keeps one, now serves the backend's run.
    virtual void markAttached(const QUuid& designID) = 0;
    // The service's session of the design; none once it ended.
    virtual std::optional<CodebaseDesignSession> design(const QUuid& designID) const = 0;
    // Called with every design whose session ended; one handler at a time, none clears it.
    virtual void setDesignEndedHandler(std::function<void(const QUuid&)> handler) = 0;
};

// Has the service attach the prepared design to the run the backend gave (its id and revision
// set); the problem as told to the user, none when the service answered ok.
QCoro::Task<std::optional<QString>> requestAttach(CodebaseDesignHosting& host, PreparedDesign prepared,
                                                  CodingAgentSessionReply reply);

// The backend calls of a document's coding-agent session.
class CodingAgentSessionAPI {
public:
    virtual ~CodingAgentSessionAPI() = default;
    virtual QCoro::Task<CodingAgentSessionReply> report(QString assetID, CodingAgentSessionReport report) = 0;
    virtual QCoro::Task<void> end(QString assetID, QString workerID) = 0;
};

// The backend calls of a chat's ask-the-codebase session.
class AskSessionAPI {
public:
    virtual ~AskSessionAPI() = default;
    virtual QCoro::Task<CodingAgentSessionReply> report(QString conversationID, CodingAgentSessionReport report) = 0;
    virtual QCoro::Task<void> end(QString conversationID, QString workerID) = 0;
};

// The program's: the backend through its client, the chat model from the user's defaults.
std::unique_ptr<CodebaseGenerationAPI> makeCodebaseGenerationAPI(std::shared_ptr<APIClient> client);
std::unique_ptr<CodingAgentSessionAPI> makeCodingAgentSessionAPI(std::shared_ptr<APIClient> client);
std::unique_ptr<AskSessionAPI> makeAskSessionAPI(std::shared_ptr<APIClient> client);
// The program's: the managed service itself, which must outlive it.
std::unique_ptr<CodebaseDesignHosting> makeCodebaseDesignHosting(ManagedCodebaseService& service);

} // namespace keldra
