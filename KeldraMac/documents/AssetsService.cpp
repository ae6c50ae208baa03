/*
 * Creates an asset by posting the request through a client that lives in the coroutine's frame
 * until the reply arrives.
 */
#include "documents/AssetsService.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<CreateAssetResponse> AssetsService::createAsset(CreateAssetRequest request) const
{
    const APIClient client(transport_, transport_->sharedRequestBuilder());
    co_return co_await client.post<CreateAssetResponse>(QStringLiteral("/api/private/mobile/assets"), std::move(request));
}

} // namespace keldra
