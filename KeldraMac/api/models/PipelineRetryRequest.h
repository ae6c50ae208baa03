#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// The body that asks the backend to run a job again; the pipeline monitor sends "retry".
struct PipelineRetryRequest {
    QString jobId;
    QString action;
};

void to_json(json::Json& j, const PipelineRetryRequest& request);

} // namespace keldra
