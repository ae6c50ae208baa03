/*
 * Orders work list items, looks them up by task or asset, and works out the status of an item with
 * one asset left out. The order is defined once, in the key's comparison, and precedes goes
 * through it. The lookups walk the list from the front and hand back copies, so a result does not
 * depend on the list staying alive.
 */
#include "work/WorkListItem.h"

#include <algorithm>

namespace keldra {

namespace {

template <typename Predicate>
std::optional<WorkListItem> firstItem(const std::vector<WorkListItem>& items, Predicate predicate)
{
    const auto found = std::find_if(items.begin(), items.end(), predicate);
    if (found == items.end())
        return std::nullopt;
    return *found;
}

// The summary and its run are both optional; an asset without either has no active run.
bool hasActiveRun(const WorkAsset& asset)
{
    if (!asset.workSummary || !asset.workSummary->notebookRun)
        return false;
    const WorkSummary::RunStatus status = asset.workSummary->notebookRun->status;
    return status == WorkSummary::RunStatus::queued || status == WorkSummary::RunStatus::running;
}

} // namespace

WorkListOrderKey WorkListOrderKey::of(const WorkListItem& item)
{
    return WorkListOrderKey{item.placement.section, item.lastChange, item.row.id};
}

std::weak_ordering WorkListOrderKey::operator<=>(const WorkListOrderKey& other) const
{
    // Sections rank by their order in the enum.
    if (section != other.section)
        return section <=> other.section;
    // The operands are swapped to put the later change first: with changes at 10:00 and 12:00, the
    // 12:00 item is the lesser and leads.
    if (lastChange != other.lastChange)
        return other.lastChange <=> lastChange;
    return rowId.compare(other.rowId) <=> 0;
}

bool WorkListItem::precedes(const WorkListItem& first, const WorkListItem& second)
{
    return WorkListOrderKey::of(first) < WorkListOrderKey::of(second);
}

// Collects the statuses of the remaining members and the task, then takes the one with the lowest
// WorkStatus value. Members without a recorded status are passed over.
WorkStatusResult WorkListItem::statusExcluding(const QString& excludedAssetId) const
{
    std::vector<WorkStatusResult> candidates;
    const auto addMember = [&](const WorkAsset& asset) {
        if (asset.id == excludedAssetId)
            return;
        if (const WorkStatusResult* found = memberStatus.find(asset.id))
            candidates.push_back(*found);
    };
    addMember(row.root);
    for (const WorkAsset& child : row.children)
        addMember(child);
    if (row.task) {
        const WorkStatusResult taskStatus = WorkStatusResult::task(*row.task, row.hasEngagedPlan());
        // min_element returns the first of equal minima, so position settles ties. With root,
        // child 1 and child 2 collected, the task goes in second: the root wins a tie with it, and
        // it wins over the children. With the root excluded, or nothing collected, the task goes
        // first; this also keeps begin() + 1 off an empty vector.
        const bool leads = row.root.id == excludedAssetId || candidates.empty();
        candidates.insert(leads ? candidates.begin() : candidates.begin() + 1, taskStatus);
    }
    const auto chosen = std::min_element(candidates.begin(), candidates.end(),
                                         [](const WorkStatusResult& a, const WorkStatusResult& b) { return a.status < b.status; });
    // Reached when there is no task and no other member has a status.
    if (chosen == candidates.end())
        return WorkStatusResult::none();
    // The third field is left empty on purpose of the short form; status, words and asset id carry
    // over.
    return WorkStatusResult{chosen->status, chosen->words, std::nullopt, chosen->assetId};
}

std::optional<WorkListItem> workListItemForTaskID(const QString& taskId, const std::vector<WorkListItem>& items)
{
    return firstItem(items, [&](const WorkListItem& item) {
        // The kind is tested too, because a plain work item can carry the same task id.
        return item.row.kind == WorkRow::Kind::taskGroup && item.row.taskId == taskId;
    });
}

std::optional<WorkListItem> workListItemContainingAsset(const QString& assetId, const std::vector<WorkListItem>& items)
{
    return firstItem(items, [&](const WorkListItem& item) { return item.row.holds(assetId); });
}

std::vector<WorkListItem> workItemsForTaskID(const QString& taskId, const std::vector<WorkListItem>& items)
{
    std::vector<WorkListItem> found;
    std::copy_if(items.begin(), items.end(), std::back_inserter(found), [&](const WorkListItem& item) {
        return item.row.kind == WorkRow::Kind::workItem && item.row.taskId == taskId;
    });
    return found;
}

bool workListHasActiveNotebookRuns(const std::vector<WorkListItem>& items)
{
    return std::any_of(items.begin(), items.end(), [](const WorkListItem& item) {
        return hasActiveRun(item.row.root) || std::any_of(item.row.children.begin(), item.row.children.end(), hasActiveRun);
    });
}

} // namespace keldra
