/*
 * Decides which actions a work menu offers for a target and how the archive question is worded.
 * Both depend on whether the target is a whole row or one chosen document. menuActions appends
 * straight into menu order, leaving the row's state actions to addRowStateActions in the middle,
 * so a new action must be pushed at its place in that order.
 */
#include "work/WorkTarget.h"

#include "work/WorkPlacement.h"
#include "work/WorkRole.h"

#include <algorithm>

namespace keldra {

namespace {

// The summary and its state are both optional and tested before being read; a work item without a
// state does not count as shipped.
bool isShippedWorkItem(const WorkRow& row)
{
    return row.kind == WorkRow::Kind::workItem && row.root.workSummary && row.root.workSummary->state
        && *row.root.workSummary->state == WorkSummary::ItemState::shipped;
}

void addRowStateActions(const WorkListItem& item, std::vector<WorkMenuAction>& actions)
{
    const WorkRow& row = item.row;
    if (item.placement.section != WorkSection::archived) {
        if (isShippedWorkItem(row))
            actions.push_back(WorkMenuAction::markDone);
        actions.push_back(WorkMenuAction::archive);
        return;
    }
    // Unarchive needs an asset that is itself archived, and the search takes in the hidden plan. A
    // row archived for another reason, or failing its check, gets no state action.
    if (item.placement.archiveReason == WorkArchiveReason::person) {
        const std::vector<WorkAsset> assets = workRowAllAssets(row);
        if (std::any_of(assets.begin(), assets.end(),
                        [](const WorkAsset& asset) { return asset.draftState == QLatin1String("archived"); }))
            actions.push_back(WorkMenuAction::unarchive);
    } else if (item.placement.archiveReason == WorkArchiveReason::taskClosed && row.taskId) {
        actions.push_back(WorkMenuAction::reopenTask);
    }
}

} // namespace

std::vector<WorkAsset> workRowAllAssets(const WorkRow& row)
{
    std::vector<WorkAsset> assets{row.root};
    assets.insert(assets.end(), row.children.begin(), row.children.end());
    if (row.hiddenPlan)
        assets.push_back(*row.hiddenPlan);
    return assets;
}

std::vector<WorkMenuAction> WorkTarget::menuActions() const
{
    const WorkRow& row = item.row;
    const bool rowWorkItem = isRow() && row.kind == WorkRow::Kind::workItem;
    std::vector<WorkMenuAction> actions;
    // A work item row without a thread has nothing to open here. With a thread it gets
    // openInNewTab but not openThread, while other rows with a thread get both.
    if (!(rowWorkItem && !row.threadId))
        actions.push_back(WorkMenuAction::openInNewTab);
    if (row.threadId && !rowWorkItem)
        actions.push_back(WorkMenuAction::openThread);
    if (!isRow() && workRole(row.root.assetType) == WorkRole::plan && row.taskId)
        actions.push_back(WorkMenuAction::openPlan);
    if (isRow()) {
        actions.push_back(WorkMenuAction::favorite);
        addRowStateActions(item, actions);
    } else if (child->draftState == QLatin1String("archived")) {
        // The child is set here because isRow() was false. A settled child that is not archived
        // gets neither archive nor unarchive.
        actions.push_back(WorkMenuAction::unarchive);
    } else if (!child->isSettled()) {
        actions.push_back(WorkMenuAction::archive);
    }
    if (workRole(asset().assetType) == WorkRole::hosted)
        actions.push_back(WorkMenuAction::moveToTrash);
    return actions;
}

WorkArchiveConfirmation WorkArchiveConfirmation::of(const WorkTarget& target)
{
    const WorkRow& row = target.item.row;
    // A row with a taskId but no task counts as open, so it gets the combined question, with the
    // row's title standing in for the task's name.
    if (target.isRow() && row.taskId && !(row.task && row.task->isClosed())) {
        const QString name = row.task && !row.task->name.isEmpty() ? row.task->name : row.title();
        return {target, QStringLiteral("Archive and mark done?"),
                QStringLiteral("This archives the work and marks the Task \u201C") + name
                    + QStringLiteral("\u201D done. Unarchive brings both back."),
                QStringLiteral("Archive and Mark Done")};
    }
    return {target, QStringLiteral("Archive \u201C") + target.asset().displayTitle() + QStringLiteral("\u201D?"),
            QStringLiteral("You can still open it under Archived, and unarchive it from there."),
            QStringLiteral("Archive")};
}

} // namespace keldra
