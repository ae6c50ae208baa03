/*
 * Decodes the answer to a retry; "success" must be present, "jobId" may be missing.
 */
#include "PipelineRetryResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, PipelineRetryResponse& response)
{
    response.success = json::required<bool>(j, "success");
    response.jobId = json::optional<QString>(j, "jobId");
}

} // namespace keldra
