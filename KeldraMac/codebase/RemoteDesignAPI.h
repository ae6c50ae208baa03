#pragma once

#include "api/models/AssetGenerateRequest.h"
#include "api/models/AssetGenerationAcknowledgment.h"
#include "api/catalog/CodebaseWorkerEndpoints.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// Starts writing a step's document; a request without a model goes with the user's chosen one.
class RemoteDesignStarting {
public:
    virtual ~RemoteDesignStarting() = default;
    virtual QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request) = 0;
};

class RemoteDraftCancelling {
public:
    virtual ~RemoteDraftCancelling() = default;
    virtual QCoro::Task<void> cancelAssetGeneration(QString assetID) = 0;
};

// The program's, over the backend client, which they keep alive.
std::shared_ptr<CodebaseWorkerListing> makeCodebaseWorkerListing(std::shared_ptr<APIClient> client);
std::shared_ptr<RemoteDesignStarting> makeRemoteDesignStarting(std::shared_ptr<APIClient> client);
std::shared_ptr<RemoteDraftCancelling> makeRemoteDraftCancelling(std::shared_ptr<APIClient> client);

} // namespace keldra
