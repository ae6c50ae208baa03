/*
 * Lists connected accounts with one GET per provider, decoding each reply straight into a vector;
 * the Google accounts are read from the path that ends in "calendars".
 */
#include "api/catalog/ProviderEndpoints.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<std::vector<ProviderStatus>> ProviderEndpoints::googleConnections() const
{
    co_return co_await client_.get<std::vector<ProviderStatus>>(QStringLiteral("/api/private/providers/calendars"));
}

QCoro::Task<std::vector<LinearProviderStatus>> ProviderEndpoints::linearConnections() const
{
    co_return co_await client_.get<std::vector<LinearProviderStatus>>(QStringLiteral("/api/private/providers/linear"));
}

} // namespace keldra
