#pragma once

#include "core/JsonFwd.h"

namespace keldra {

// Whether a refresh of a thread's status is running: the reply of GET ".../status/refresh".
struct ThreadStatusRefreshState {
    bool running = false;
};

void from_json(const json::Json& j, ThreadStatusRefreshState& state);

} // namespace keldra
