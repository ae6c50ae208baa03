/*
 * Decodes a page of jobs one by one, so a bad job does not cost the page.
 */
#include "PipelineJobsResponse.h"

#include "api/models/SafeDecode.h"

namespace keldra {

void from_json(const json::Json& j, PipelineJobsResponse& response)
{
    response.items = SafeDecode::lossyArray<APIPipelineJob>(j, "items", "PipelineJobsResponse");
}

} // namespace keldra
