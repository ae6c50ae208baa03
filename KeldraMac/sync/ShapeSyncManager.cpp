#include "sync/ShapeSyncManager.h"

namespace keldra {

void ShapeSyncManager::setDatabase(std::shared_ptr<AppDatabase> database, std::shared_ptr<RequestBuilder> requestBuilder,
                                   std::shared_ptr<TokenProvider> tokenProvider)
{
    stop();
    database_ = std::move(database);
    requestBuilder_ = std::move(requestBuilder);
    tokenProvider_ = std::move(tokenProvider);
}

void ShapeSyncManager::stop()
{
    database_.reset();
    requestBuilder_.reset();
    tokenProvider_.reset();
}

} // namespace keldra
