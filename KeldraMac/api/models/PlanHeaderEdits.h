#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The user's edits of a plan's header: only the fields that change are present and written.
struct PlanHeaderEdits {
    std::optional<QString> context;
    std::optional<QString> importance;
    std::optional<QString> costOfInaction;

    bool operator==(const PlanHeaderEdits&) const = default;
};

void to_json(json::Json& j, const PlanHeaderEdits& edits);

} // namespace keldra
