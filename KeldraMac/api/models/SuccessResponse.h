#pragma once

#include "core/JsonFwd.h"

namespace keldra {

// The reply of several changes: {"success": Boolean}, the member required.
struct SuccessResponse {
    bool success = false;
};

void from_json(const json::Json& j, SuccessResponse& reply);

} // namespace keldra
