#pragma once

#include "PlanStepEdits.h"
#include "TaskActionPrompt.h"
#include "TaskActionType.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// What a plan is about. Strict: "title", "context" and "importance" required.
struct TaskPlanHeader {
    QString title;
    QString context;
    QString importance;
    std::optional<QString> costOfInaction;

    bool operator==(const TaskPlanHeader&) const = default;
};

// One step of a plan. Lenient: fails only when it is not an object; every member that cannot be
// read is reported and takes its default.
struct TaskPlanAction {
    // A fresh random id when absent: such an action never matches prompts, edits or assets.
    QString id;
    TaskActionType type = TaskActionType::brief;
    QString title;
    std::optional<QString> description;
    std::optional<bool> isRecommended;

    bool operator==(const TaskPlanAction&) const = default;
};

// A task's plan as the backend returns it. Only a missing or unreadable header fails it; every
// other problem is reported and replaced by a default.
struct TaskPlan {
    QString taskId;
    // As the backend wrote it; never parsed.
    QString generatedAt;
    TaskPlanHeader header;
    std::vector<TaskPlanAction> actions;
    // From an action id to its generated prompt; a map with a bad entry is retried entry by entry.
    std::optional<std::map<QString, TaskActionPrompt>> actionPrompts;
    // From an action id to the asset made for it.
    std::optional<std::map<QString, QString>> actionAssets;
    // From an action id to the user's saved edits; one bad entry leaves the whole map absent.
    std::optional<std::map<QString, PlanStepEdits>> stepEdits;

    bool operator==(const TaskPlan&) const = default;
};

void from_json(const json::Json& j, TaskPlanHeader& header);
void from_json(const json::Json& j, TaskPlanAction& action);
void from_json(const json::Json& j, TaskPlan& plan);

} // namespace keldra
