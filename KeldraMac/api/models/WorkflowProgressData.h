#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The progress the backend keeps for work in progress on a row. Strict: a missing key or null is
// an absent field, a value of another JSON type fails the whole record.
struct WorkflowProgressData {
    std::optional<QString> phase;
    std::optional<qint64> pct;
    std::optional<QString> error;
    std::optional<QString> toolName;
    std::optional<QString> stage;
    std::optional<qint64> asked;
    std::optional<qint64> answered;
    std::optional<QString> workerLabel;
    std::optional<qint64> workerCapacity;

    bool operator==(const WorkflowProgressData&) const = default;
};

void from_json(const json::Json& j, WorkflowProgressData& progress);
// A row's progress text read tolerantly: no text, or a text that does not decode, is no progress.
std::optional<WorkflowProgressData> workflowProgressFromText(const std::optional<QString>& text);
// The present fields only, in declaration order.
void to_json(json::Json& j, const WorkflowProgressData& progress);

} // namespace keldra
