#pragma once

#include "devserver/ShapeLog.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace keldra::devserver {

// A task's plan lives in its 'taskplan' asset row, so what sync delivers and what the plan routes
// answer agree: the header's title is the row's title, its other fields the row's `content`, and
// the rest of the plan (actions, prompts, assets, step edits) the row's `data`.

// Writes the plan, as the plan routes serve it, as the task's row.
void writePlanRow(ShapeLog& shapes, const std::string& userId, const nlohmann::ordered_json& plan,
    const ShapeLog::Row& extra = {});

// The plan as served; none when the task has no live plan row.
std::optional<nlohmann::ordered_json> readPlanRow(const ShapeLog& shapes, const std::string& userId,
                                                  const std::string& taskId);

// Merges the header's and the steps' present members into the row (either may be null); the
// changed plan, or none without a row.
std::optional<nlohmann::ordered_json> editPlanRow(ShapeLog& shapes, const std::string& userId, const std::string& taskId,
                                                  const nlohmann::ordered_json& header, const nlohmann::ordered_json& steps);

// The plan's title, else the task's name; empty when neither is known.
std::string planTitle(const ShapeLog& shapes, const std::string& userId, const std::string& taskId);

} // namespace keldra::devserver
