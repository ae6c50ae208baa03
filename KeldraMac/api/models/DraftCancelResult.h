#pragma once

#include "WorkflowProgressData.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The reply of a cancel request: the asset and how its run stands afterwards. Strict: "id"
// required; a mistyped member fails the reply.
struct DraftCancelResult {
    QString id;
    std::optional<QString> processingStatus;
    std::optional<WorkflowProgressData> progress;

    bool operator==(const DraftCancelResult&) const = default;
};

void from_json(const json::Json& j, DraftCancelResult& result);

} // namespace keldra
