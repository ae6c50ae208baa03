/*
 * Writes a retry request as a JSON object, passing the action on as given.
 */
#include "PipelineRetryRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const PipelineRetryRequest& request)
{
    j = json::Json::object();
    json::put(j, "jobId", request.jobId);
    json::put(j, "action", request.action);
}

} // namespace keldra
