/*
 * Decodes three one-member replies; "queued" and "taskId" must be present, while a missing
 * "success" stays absent so that callers can tell it from false.
 */
#include "ThreadReplies.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, IncomingMessageAnswer& answer)
{
    answer.success = json::optional<bool>(j, "success");
}

void from_json(const json::Json& j, ThreadStatusRefreshResponse& response)
{
    response.queued = json::required<bool>(j, "queued");
}

void from_json(const json::Json& j, OpenedRecommendedAction& response)
{
    response.taskId = json::required<QString>(j, "taskId");
}

} // namespace keldra
