/*
 * Decodes the flag's state from a required boolean.
 */
#include "api/models/EmailFlagState.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailFlagState& state)
{
    state.flagged = json::required<bool>(j, "flagged");
}

} // namespace keldra
