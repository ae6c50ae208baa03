#pragma once

#include "api/models/ActionGateReturn.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// Starts the provider sign-in an action's gate asks for. Yields the outcome when it is known at
// once, or none when the sign-in goes on in the browser and comes back later as a gate return.
// May throw (no valid access token, say); the surface treats that as a failed sign-in.
class ActionGateConnecting {
public:
    virtual ~ActionGateConnecting() = default;

    virtual QCoro::Task<std::optional<ActionGateReturn::Status>> connect(std::vector<QString> scopes,
                                                                         QString resume) = 0;
};

} // namespace keldra
