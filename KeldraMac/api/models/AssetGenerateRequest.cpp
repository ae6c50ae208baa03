/*
 * Writes the request body for an asset generation, one key per member.
 */
#include "AssetGenerateRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const AssetGenerateRequest& request)
{
    // Replaces whatever j held before, so that no earlier key ends up in the body.
    j = json::Json::object();
    json::put(j, "assetId", request.assetId);
    json::put(j, "taskId", request.taskId);
    json::put(j, "actionId", request.actionId);
    json::put(j, "actionType", request.actionType);
    json::put(j, "actionTitle", request.actionTitle);
    json::put(j, "prompt", request.prompt);
    json::put(j, "structuredData", request.structuredData);
    json::put(j, "model", request.model);
    json::put(j, "codebase", request.codebase);
}

} // namespace keldra
