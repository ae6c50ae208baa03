/*
 * Gives the remote designs their backend calls, with each factory handing out one narrow interface
 * over the client it receives. Listing goes to CodebaseWorkerEndpoints, while starting and
 * cancelling pass through one adapter class that forwards to the generation API.
 */
#include "codebase/RemoteDesignAPI.h"

#include "api/APIClient.h"
#include "api/catalog/CodebaseWorkerEndpoints.h"
#include "codebase/GroundedDesignHosting.h"

namespace keldra {

namespace {

// The grounded drafts' generation calls serve the remote designs as they are.
class ClientRemoteDesigns final : public RemoteDesignStarting, public RemoteDraftCancelling {
public:
    explicit ClientRemoteDesigns(std::shared_ptr<APIClient> client) : generation_(makeCodebaseGenerationAPI(std::move(client))) {}

    QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request) override
    {
        return generation_->generateAsset(std::move(request));
    }
    QCoro::Task<void> cancelAssetGeneration(QString assetID) override
    {
        return generation_->cancelAssetGeneration(std::move(assetID));
    }

private:
    std::unique_ptr<CodebaseGenerationAPI> generation_;
};

} // namespace

std::shared_ptr<CodebaseWorkerListing> makeCodebaseWorkerListing(std::shared_ptr<APIClient> client)
{
    return std::make_shared<CodebaseWorkerEndpoints>(std::move(client));
}

std::shared_ptr<RemoteDesignStarting> makeRemoteDesignStarting(std::shared_ptr<APIClient> client)
{
    return std::make_shared<ClientRemoteDesigns>(std::move(client));
}

// Makes an adapter of its own, apart from the one that starts designs. The two share no state, so
// the asset ID alone tells which run to cancel.
std::shared_ptr<RemoteDraftCancelling> makeRemoteDraftCancelling(std::shared_ptr<APIClient> client)
{
    return std::make_shared<ClientRemoteDesigns>(std::move(client));
}

} // namespace keldra
