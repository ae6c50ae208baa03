#pragma once

#include "api/models/BootstrapResponse.h"
#include "api/models/UserStatsResponse.h"
#include "api/models/WorkspacesResponse.h"

#include <QCoroTask>

namespace keldra {

class APIClient;

// The home screens' reads: the account's bootstrap, its profile statistics and its workspaces. Sends through the client it
// is given, which must outlive every call.
class HomeEndpoints {
public:
    explicit HomeEndpoints(const APIClient& client) : client_(client) {}

    QCoro::Task<BootstrapResponse> bootstrap() const;
    QCoro::Task<UserStatsResponse> profileStats() const;
    QCoro::Task<WorkspacesResponse> workspaces() const;

private:
    const APIClient& client_;
};

} // namespace keldra
