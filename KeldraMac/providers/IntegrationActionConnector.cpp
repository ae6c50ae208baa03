#include "providers/IntegrationActionConnector.h"

#include "providers/IntegrationService.h"

namespace keldra {

QCoro::Task<std::optional<ActionGateReturn::Status>> IntegrationActionConnector::connect(std::vector<QString> scopes,
                                                                                         QString resume)
{
    // Without a token nothing is opened: the gate fails here rather than throwing at the surface.
    QString token;
    try {
        const ValidToken validToken = validToken_;
        if (!validToken)
            co_return ActionGateReturn::Status::failed;
        auto fetching = validToken();
        token = co_await std::move(fetching);
    } catch (...) {
        co_return ActionGateReturn::Status::failed;
    }
    co_return IntegrationService::openActionConnect(token, scopes, resume);
}

} // namespace keldra
