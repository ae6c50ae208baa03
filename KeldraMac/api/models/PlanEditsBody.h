#pragma once

#include "PlanHeaderEdits.h"
#include "PlanStepEdits.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

// The user's edits of a task plan, sent to be stored with the plan. An absent part is left out;
// an empty map of steps is present and written as an empty object.
struct PlanEditsBody {
    std::optional<PlanHeaderEdits> header;
    // From a step's action id to its edits.
    std::optional<std::map<QString, PlanStepEdits>> steps;

    bool operator==(const PlanEditsBody&) const = default;
};

void to_json(json::Json& j, const PlanEditsBody& body);

} // namespace keldra
