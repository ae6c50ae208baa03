/*
 * Decodes the re-index reply, which fails unless it names a job.
 */
#include "ReindexJobResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ReindexJobResponse& response)
{
    response.jobId = json::required<QString>(j, "jobId");
}

} // namespace keldra
