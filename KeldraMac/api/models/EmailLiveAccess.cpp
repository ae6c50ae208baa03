/*
 * Reads the state of live mailbox access; only state is required, and an absent retryable or
 * reconnect stays distinct from false.
 */
#include "api/models/EmailLiveAccess.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailLiveAccess& access)
{
    access.state = json::required<QString>(j, "state");
    access.problem = json::optional<QString>(j, "problem");
    access.retryable = json::optional<bool>(j, "retryable");
    access.reconnect = json::optional<bool>(j, "reconnect");
}

} // namespace keldra
