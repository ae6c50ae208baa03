/*
 * Writes the body of a summarize request and reads two small replies, each of which hangs on one
 * required member.
 */
#include "MemoryReplies.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const MemorySummarizeBody& body)
{
    // An object from the start, so a body with nothing set still has its braces.
    j = json::Json::object();
    json::put(j, "model", body.model);
    json::put(j, "captureType", body.captureType);
    json::put(j, "captureInputs", body.captureInputs);
    json::put(j, "force", body.force);
}

void from_json(const json::Json& j, MemorySummarizeResponse& response)
{
    response.ok = json::required<bool>(j, "ok");
}

void from_json(const json::Json& j, TakenPotentialAction& taken)
{
    taken.taskId = json::required<QString>(j, "taskId");
}

} // namespace keldra
