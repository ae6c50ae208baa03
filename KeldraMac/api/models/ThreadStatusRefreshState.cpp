/*
 * Reads the single "running" flag; a reply without it fails instead of meaning false.
 */
#include "ThreadStatusRefreshState.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ThreadStatusRefreshState& state)
{
    state.running = json::required<bool>(j, "running");
}

} // namespace keldra
