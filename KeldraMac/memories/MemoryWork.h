#pragma once

#include "work/WorkListItem.h"
#include "work/WorkTarget.h"

#include <QString>

#include <set>
#include <vector>

namespace keldra {

// The work items of a memory, in list order: items with a task that came from the memory, or, when
// task ids are given, whose task is one of them.
std::vector<WorkListItem> memoryActiveWorkRows(const std::vector<WorkListItem>& items, const QString& memoryId,
                                               const std::set<QString>& taskIds);

// The asset to open for a memory's work item when the target names none: a preferred one, else the
// first that is still active, else the first; the row's own root needs no child.
WorkTarget memoryWorkTarget(const WorkTarget& target, const std::set<QString>& preferredAssetIds);

} // namespace keldra
