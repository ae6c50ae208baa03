#pragma once

#include "providers/ActionGateConnecting.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace keldra {

// Starts an action gate's provider connect in the browser with a valid access token; failing to
// get the token fails the connect.
class IntegrationActionConnector final : public ActionGateConnecting {
public:
    using ValidToken = std::function<QCoro::Task<QString>()>;

    explicit IntegrationActionConnector(ValidToken validToken) : validToken_(std::move(validToken)) {}

    QCoro::Task<std::optional<ActionGateReturn::Status>> connect(std::vector<QString> scopes, QString resume) override;

private:
    ValidToken validToken_;
};

} // namespace keldra
