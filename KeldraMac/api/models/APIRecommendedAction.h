#pragma once

#include "APIAppliedPattern.h"

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One next action the backend suggests for a Thread. Kind, status, priority and role are open
// strings, kept as sent.
struct APIRecommendedAction {
    QString id;
    QString kind = QStringLiteral("generated");
    QString title;
    QString rationale;
    QString threadId;
    std::optional<QString> memoryId;
    std::optional<QString> taskId;
    std::optional<QString> status;
    std::optional<QString> priority;
    std::optional<Timestamp> dueDate;
    std::optional<QString> role;
    std::optional<QString> capabilityId;
    std::vector<APIAppliedPattern> appliedPatterns;

    bool operator==(const APIRecommendedAction&) const = default;
};

void from_json(const json::Json& j, APIRecommendedAction& action);

} // namespace keldra
