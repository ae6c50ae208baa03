#pragma once

#include "work/WorkAsset.h"
#include "work/WorkTask.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One piece of work in the work list: the plan and documents of one task, a document without a
// task, or a work item. The grouping that builds rows, and their thread and memory, join it with the
// work list.
struct WorkRow {
    enum class Kind { taskGroup, document, workItem };

    // "task:" and the task id for a task group; the root asset's id otherwise.
    QString id;
    Kind kind = Kind::document;
    WorkAsset root;
    // The further documents of a task group, newest first.
    std::vector<WorkAsset> children;
    // The task's plan when it exists but does not head the row.
    std::optional<WorkAsset> hiddenPlan;
    std::optional<WorkTask> task;
    std::optional<QString> taskId;
    // The memory the work came from.
    std::optional<QString> memoryId;

    bool operator==(const WorkRow&) const = default;

    // The root when it is a plan, else the hidden plan.
    std::optional<WorkAsset> plan() const;
    // The plan's title, else the task's name, else "Plan".
    QString planTitle() const;
    // The root and the children that are hosted documents, in that order.
    std::vector<WorkAsset> assets() const;
    // Whether the asset is the root, a child or the hidden plan.
    bool holds(const QString& assetId) const;
};

} // namespace keldra
