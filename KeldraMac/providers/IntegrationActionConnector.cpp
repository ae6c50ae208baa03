#include "providers/IntegrationActionConnector.h"

#include "providers/IntegrationService.h"

namespace keldra {

QCoro::Task<std::optional<ActionGateReturn::Status>> IntegrationActionConnector::connect(std::vector<QString> scopes,
                                                                                         QString resume)
{
    // Without a token nothing is opened: the gate fails here rather than throwing at the surface.
    QString token;
    try {
        // A copy: the connector may be gone when the fetch resumes.
        const ValidToken fetchToken = validToken;
        if (!fetchToken)
            co_return ActionGateReturn::Status::failed;
        auto fetching = fetchToken();
        token = co_await std::move(fetching);
    } catch (...) {
        co_return ActionGateReturn::Status::failed;
    }
    co_return IntegrationService::openActionConnect(token, scopes, resume);
}

} // namespace keldra
