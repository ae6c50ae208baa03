/*
 * Each read is a single GET on a fixed path, with no parameters and no state kept between calls;
 * the template argument picks the type the reply becomes, and errors pass to the caller.
 */
#include "api/catalog/HomeEndpoints.h"

#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<BootstrapResponse> HomeEndpoints::bootstrap() const
{
    co_return co_await client_.get<BootstrapResponse>(QStringLiteral("/api/private/mobile/bootstrap"));
}

QCoro::Task<UserStatsResponse> HomeEndpoints::profileStats() const
{
    co_return co_await client_.get<UserStatsResponse>(QStringLiteral("/api/private/mobile/profile/stats"));
}

QCoro::Task<WorkspacesResponse> HomeEndpoints::workspaces() const
{
    co_return co_await client_.get<WorkspacesResponse>(QStringLiteral("/api/private/mobile/workspaces"));
}

} // namespace keldra
