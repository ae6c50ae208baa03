#pragma once

#include "core/Timestamp.h"
#include "work/WorkMemberStatus.h"
#include "work/WorkPlacement.h"
#include "work/WorkRow.h"
#include "work/WorkStatusResult.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>
#include <vector>

namespace keldra {

struct WorkListItem;

// What the list order compares of an item: by section, then the later change first, then by row
// id. Small, so a sort moves these rather than the items.
struct WorkListOrderKey {
    WorkSection section = WorkSection::needsYou;
    Timestamp lastChange = Timestamp::min();
    // The item's row id, its text read in place: the item must outlive the key.
    QStringView rowId;

    static WorkListOrderKey of(const WorkListItem& item);
    // One pass over the fields, so a sort asks each pair once rather than both ways round.
    std::weak_ordering operator<=>(const WorkListOrderKey& other) const;
    bool operator<(const WorkListOrderKey& other) const { return (*this <=> other) < 0; }
};

// One entry of the work list.
struct WorkListItem {
    WorkRow row;
    // The headline status of the row.
    WorkStatusResult status;
    // One status per asset of the root and the children; the hidden plan has none.
    WorkMemberStatus memberStatus;
    WorkPlacement placement;
    // The latest change of the root, the children and their newest messages.
    Timestamp lastChange = Timestamp::min();

    bool operator==(const WorkListItem&) const = default;

    // The list order: by section, then the later change first, then by row id.
    static bool precedes(const WorkListItem& first, const WorkListItem& second);

    // The status of the work without one asset, the task's status among the candidates; without
    // secondary words.
    WorkStatusResult statusExcluding(const QString& excludedAssetId) const;
};

// The first task group of the task (the task id, not the row's own id).
std::optional<WorkListItem> workListItemForTaskID(const QString& taskId, const std::vector<WorkListItem>& items);
// The first item whose root, children (in order) or hidden plan is the asset.
std::optional<WorkListItem> workListItemContainingAsset(const QString& assetId, const std::vector<WorkListItem>& items);
// Every work item of the task, in order.
std::vector<WorkListItem> workItemsForTaskID(const QString& taskId, const std::vector<WorkListItem>& items);
// Whether a root or a child has a notebook run queued or running.
bool workListHasActiveNotebookRuns(const std::vector<WorkListItem>& items);

} // namespace keldra
