#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The state of live access to an account's mailbox, as the server words it.
struct EmailLiveAccess {
    QString state;
    std::optional<QString> problem;
    std::optional<bool> retryable;
    // The user must connect the account again.
    std::optional<bool> reconnect;

    bool operator==(const EmailLiveAccess&) const = default;
};

void from_json(const json::Json& j, EmailLiveAccess& access);

} // namespace keldra
