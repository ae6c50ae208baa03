#include "providers/IntegrationActionConnector.h"

#include "providers/IntegrationService.h"

namespace keldra {

QCoro::Task<std::optional<ActionGateReturn::Status>> IntegrationActionConnector::connect(std::vector<QString> scopes,
                                                                                         QString resume)
{
    const ValidToken validToken = validToken_;
    auto fetching = validToken();
    const QString token = co_await std::move(fetching);
    co_return IntegrationService::connectActionGate(token, scopes, resume);
}

} // namespace keldra
