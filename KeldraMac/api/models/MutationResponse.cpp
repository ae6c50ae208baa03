/*
 * Converts a change acknowledgement between JSON and MutationResponse; success is required, and an
 * absent updatedAt is left out again on writing.
 */
#include "MutationResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MutationResponse& response)
{
    response.success = json::required<bool>(j, "success");
    response.updatedAt = json::optional<Timestamp>(j, "updatedAt");
}

void to_json(json::Json& j, const MutationResponse& response)
{
    j = json::Json::object();
    json::put(j, "success", response.success);
    json::put(j, "updatedAt", response.updatedAt);
}

} // namespace keldra
