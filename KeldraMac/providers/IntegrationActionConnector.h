#pragma once

#include "providers/ActionGateConnecting.h"
#include "providers/IntegrationService.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace keldra {

// Starts an action gate's provider connect in the browser with a valid access token; failing to
// get the token fails the connect.
class IntegrationActionConnector final : public ActionGateConnecting {
public:
    using ValidToken = std::function<QCoro::Task<QString>()>;

    explicit IntegrationActionConnector(ValidToken validToken) : validToken(std::move(validToken)) {}

    QCoro::Task<std::optional<ActionGateReturn::Status>> connect(std::vector<QString> scopes, QString resume) override;

    IntegrationService integration;
    ValidToken validToken;
};

} // namespace keldra
