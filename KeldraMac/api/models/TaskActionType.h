#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <array>
#include <optional>

namespace keldra {

// The kind of work one step of a task plan produces. The raw value of each case is its name.
enum class TaskActionType {
    email,
    summary,
    proposal,
    minutes,
    analysis,
    report,
    brief,
    campaign,
    article,
    strategy,
    outline,
    creative,
    design,
    review,
    slides,
    launch,
};

namespace task_action_type {
// Every case, in declaration order.
const std::array<TaskActionType, 16>& allCases();
QString toRaw(TaskActionType type);
// Exact, case-sensitive match.
std::optional<TaskActionType> fromRaw(const QString& raw);
} // namespace task_action_type

// A JSON string: the exact raw value, else the raw value matching it in lower case, else `brief`.
// A value that is not a string fails.
void from_json(const json::Json& j, TaskActionType& type);
void to_json(json::Json& j, const TaskActionType& type);

} // namespace keldra
