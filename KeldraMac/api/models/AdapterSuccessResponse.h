#pragma once

#include "core/JsonFwd.h"

namespace keldra {

// The plain success flag with which the adapter endpoints answer a change.
struct AdapterSuccessResponse {
    bool success = false;
};

void from_json(const json::Json& j, AdapterSuccessResponse& response);

} // namespace keldra
