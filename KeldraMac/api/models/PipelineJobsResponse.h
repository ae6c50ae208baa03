#pragma once

#include "APIPipelineJob.h"

#include <vector>

namespace keldra {

// One page of processing jobs; jobs that cannot be read are skipped with a report.
struct PipelineJobsResponse {
    std::vector<APIPipelineJob> items;
};

void from_json(const json::Json& j, PipelineJobsResponse& response);

} // namespace keldra
