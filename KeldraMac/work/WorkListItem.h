#pragma once

#include "work/WorkPlacement.h"
#include "work/WorkRow.h"

#include <optional>
#include <vector>

namespace keldra {

// One entry of the work list. Its status and last change join it with the work list.
struct WorkListItem {
    WorkRow row;
    WorkPlacement placement;

    bool operator==(const WorkListItem&) const = default;
};

// The first item whose row holds the asset as its root, a child or its hidden plan.
std::optional<WorkListItem> workListItemContainingAsset(const QString& assetId, const std::vector<WorkListItem>& items);
// The first task group of the task (the task id, not the row's own id).
std::optional<WorkListItem> workListItemWithRowId(const QString& taskId, const std::vector<WorkListItem>& items);

} // namespace keldra
