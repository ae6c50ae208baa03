#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The answer to a retry, decoded strictly and without reports.
struct PipelineRetryResponse {
    bool success = false;
    std::optional<QString> jobId;
};

void from_json(const json::Json& j, PipelineRetryResponse& response);

} // namespace keldra
