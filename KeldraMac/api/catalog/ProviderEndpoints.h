#pragma once

#include "api/models/LinearProviderStatus.h"
#include "api/models/ProviderStatus.h"

#include <QCoroTask>

#include <vector>

namespace keldra {

class APIClient;

// Which outside accounts the backend holds for the user. Sends through the client it is given,
// which must outlive every call.
class ProviderEndpoints {
public:
    explicit ProviderEndpoints(const APIClient& client) : client_(client) {}

    // The connected Google accounts.
    QCoro::Task<std::vector<ProviderStatus>> googleConnections() const;
    // The connected Linear accounts.
    QCoro::Task<std::vector<LinearProviderStatus>> linearConnections() const;

private:
    const APIClient& client_;
};

} // namespace keldra
