#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// One connected calendar account. Decoded strictly: a present value of the wrong type fails the
// entry and, with it, the whole list reply.
struct ProviderStatus {
    std::optional<QString> id;
    std::optional<QString> email;
    std::optional<QString> status;
};

void from_json(const json::Json& j, ProviderStatus& status);

} // namespace keldra
