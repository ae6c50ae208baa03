/*
 * Creates assets through a client built for each call on the shared transport; client and
 * endpoints live until the reply arrives.
 */
#include "services/AssetsService.h"

#include "api/APIClient.h"
#include "api/catalog/AccountEndpoints.h"

namespace keldra {

QCoro::Task<CreateAssetResponse> AssetsService::createAsset(CreateAssetRequest request) const
{
    const APIClient client(transport_, transport_->sharedRequestBuilder());
    const AccountEndpoints account(client);
    co_return co_await account.createAsset(std::move(request));
}

} // namespace keldra
