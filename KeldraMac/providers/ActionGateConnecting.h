#pragma once

#include "api/models/ActionGateReturn.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// Starts the provider sign-in an action's gate asks for. Yields the outcome when it is known at
// once (failed, with no token, say), or none when the sign-in goes on in the browser and comes
// back later as a gate return.
class ActionGateConnecting {
public:
    virtual ~ActionGateConnecting() = default;

    virtual QCoro::Task<std::optional<ActionGateReturn::Status>> connect(std::vector<QString> scopes,
                                                                         QString resume) = 0;
};

} // namespace keldra
