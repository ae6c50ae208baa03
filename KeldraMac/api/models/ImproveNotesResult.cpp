/*
 * Reads the reply to a notes rewrite from JSON; only the improved flag is required, the texts may
 * be missing.
 */
#include "ImproveNotesResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ImproveNotesResult& result)
{
    result.improved = json::required<bool>(j, "improved");
    result.text = json::optional<QString>(j, "text");
    result.reason = json::optional<QString>(j, "reason");
    result.model = json::optional<QString>(j, "model");
}

} // namespace keldra
