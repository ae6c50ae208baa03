#include "services/AssetsService.h"

#include "api/APIClient.h"

namespace keldra {

QCoro::Task<CreateAssetResponse> AssetsService::createAsset(CreateAssetRequest request) const
{
    const APIClient client(transport_, transport_->sharedRequestBuilder());
    co_return co_await client.createAsset(std::move(request));
}

} // namespace keldra
