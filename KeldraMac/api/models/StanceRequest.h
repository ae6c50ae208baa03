#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The body that asks the backend for the stances of one plan step
// (POST "/api/private/mobile/tasks/{id}/operationalization/stances"). Absent members are left out;
// "regenerate" is always written.
struct StanceRequest {
    std::optional<QString> actionId;
    std::optional<QString> documentType;
    bool regenerate = false;

    bool operator==(const StanceRequest&) const = default;
};

void to_json(json::Json& j, const StanceRequest& request);

} // namespace keldra
