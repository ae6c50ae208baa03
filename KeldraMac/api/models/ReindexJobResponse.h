#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// Names the job that re-indexes the user's threads.
struct ReindexJobResponse {
    QString jobId;
};

void from_json(const json::Json& j, ReindexJobResponse& response);

} // namespace keldra
