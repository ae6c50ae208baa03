/*
 * Decodes a calendar account whose fields may each be missing, so an empty object still reads.
 */
#include "ProviderStatus.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ProviderStatus& status)
{
    status.id = json::optional<QString>(j, "id");
    status.email = json::optional<QString>(j, "email");
    status.status = json::optional<QString>(j, "status");
}

} // namespace keldra
