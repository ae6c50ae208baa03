// Plan containers: moving between a plan and its documents prefers the tab that already shows part
// of the same container over a tab per document.

#include "app/AppState.h"

#include "documents/AssetKindDefinition.h"
#include "work/WorkListViewModel.h"
#include "work/WorkRole.h"

#include <algorithm>

namespace keldra {

namespace {

// Both tests matter: a task group whose root asset has another role is still a group, but not a
// plan container.
bool isPlanContainer(const WorkListItem& item)
{
    return item.row.kind == WorkRow::Kind::taskGroup && workRole(item.row.root.assetType) == WorkRole::plan;
}

std::optional<WorkListItem> keptWhenPlanContainer(std::optional<WorkListItem> item)
{
    if (item && isPlanContainer(*item))
        return item;
    return std::nullopt;
}

// Whether the plan screen should bring the document's step forward: unless the plan lists its steps
// and this one is not among them.
bool planListsStep(const WorkRow& row, const QString& actionId)
{
    // A plan without a step list accepts any step. With steps a and b listed, c is refused; a list
    // that is present but empty refuses every step.
    const std::optional<WorkAsset> plan = row.plan();
    if (!plan || !plan->planStepIds)
        return true;
    const auto& steps = *plan->planStepIds;
    return std::find(steps.begin(), steps.end(), actionId) != steps.end();
}

} // namespace

// A document tab is matched through the asset it shows, a tasks tab through its row id and only
// with the plan hint. The tasks branch does not check the row's kind; planContainerItem() filters
// the result for callers that need a plan.
std::optional<WorkListItem> AppState::taskGroupItem(const std::optional<MacTab>& tab) const
{
    if (!tab || !tab->itemId)
        return std::nullopt;
    const std::vector<WorkListItem>& items = workListViewModel_->snapshot().items;
    if (tab->section == MacSection::write) {
        std::optional<WorkListItem> item = workListItemContainingAsset(*tab->itemId, items);
        if (item && item->row.kind == WorkRow::Kind::taskGroup)
            return item;
        return std::nullopt;
    }
    if (tab->section == MacSection::tasks && tab->viewHint == MacViewHint::plan)
        return workListItemWithRowId(*tab->itemId, items);
    return std::nullopt;
}

std::optional<WorkListItem> AppState::planContainerItem(const std::optional<MacTab>& tab) const
{
    return keptWhenPlanContainer(taskGroupItem(tab));
}

std::optional<WorkListItem> AppState::planContainerItemForDocument(const QString& documentId) const
{
    return keptWhenPlanContainer(workListItemContainingAsset(documentId, workListViewModel_->snapshot().items));
}

// The recording tab never qualifies, because the callers mean to change the content of the tab
// they get. An id whose tab is closed gives false as well, so ids from old history entries can be
// passed in.
bool AppState::tabShowsPlanContainerOf(const QString& tabId, const QString& taskId) const
{
    const int index = tabIndex(tabId);
    if (isProtectedRecordingTab(tabId) || index < 0)
        return false;
    const std::optional<WorkListItem> container = planContainerItem(tabs_[index]);
    return container && container->row.taskId == taskId;
}

std::optional<QString> AppState::tabShowingPlanContainer(const QString& taskId) const
{
    if (activeTabId_ && tabShowsPlanContainerOf(*activeTabId_, taskId))
        return activeTabId_;
    // The current entry and the older ones, nearest first, then the forward entries.
    std::vector<qsizetype> order;
    // With the index at 2 and five entries the order is 2, 1, 0, then 3, 4. An index of -1 skips
    // this loop, and one past the end starts at the last entry.
    for (qsizetype position = std::min<qsizetype>(navHistoryIndex_, navHistory_.size() - 1); position >= 0; --position)
        order.push_back(position);
    for (qsizetype position = std::max(navHistoryIndex_ + 1, 0); position < navHistory_.size(); ++position)
        order.push_back(position);
    for (const qsizetype position : order) {
        const std::optional<QString>& tabId = navHistory_[position].tabId;
        if (tabId && tabShowsPlanContainerOf(*tabId, taskId))
            return tabId;
    }
    // Tabs that no history entry names are reached only here, in tab order.
    for (const MacTab& tab : tabs_) {
        if (tabShowsPlanContainerOf(tab.id, taskId))
            return tab.id;
    }
    return std::nullopt;
}

MacTabTarget AppState::documentTarget(const WorkAsset& asset)
{
    const QString title = asset.title.isEmpty()
                              ? QStringLiteral("Untitled ") + AssetKindDefinition::labelFor(asset.assetType).toLower()
                              : asset.title;
    return MacTabTarget{MacSection::write, asset.id, title, MacViewHint::default_};
}

// Looks for a tab with exactly the target's item, whereas tabShowingPlanContainer() accepts any
// part of the container.
bool AppState::findPlanContainerTab(const MacTabTarget& target)
{
    const int index = firstTabShowing(target.section, target.itemId);
    if (index < 0)
        return false;
    // firstTabShowing() does not compare view hints, so a tasks tab found for the same item may
    // carry another one. Setting it here makes the tab show the target's view; the title stays as
    // it was.
    if (target.section == MacSection::tasks)
        editTab(index, [&](MacTab& tab) { tab.viewHint = target.viewHint; });
    const QString id = tabs_[index].id;
    selectTab(id);
    return true;
}

// Turns the given tab to the target, whatever it shows now. With select false the tab changes
// where it is and is not brought forward. False means that nothing changed, because the tab is
// gone, is recording or no longer matched.
bool AppState::focusPlanContainer(QString tabId, const MacTabTarget& target, bool select)
{
    const int index = tabIndex(tabId);
    if (isProtectedRecordingTab(tabId) || index < 0)
        return false;
    const MacTab shown = tabs_[index];
    const bool replaced = retargetTab(tabId, shown.section, shown.itemId, target.section, target.itemId,
                                      target.title, target.viewHint);
    if (!replaced || !select)
        return replaced;
    // One navigation is recorded either way: retargetTab() does it for the active tab, selectTab()
    // for one in the background. Selecting the active tab again would record a second.
    if (activeTabId_ != tabId)
        selectTab(tabId);
    return true;
}

void AppState::openInPlanContainer(const MacTabTarget& target, const QString& taskId, const MacContainerOrigin& origin)
{
    if (findPlanContainerTab(target))
        return;
    // A tab named as origin is the only candidate for reuse. If it is closed or recording, a new
    // tab opens, without a search for another tab of the container.
    if (origin.kind() == MacContainerOrigin::Kind::tab) {
        if (focusPlanContainer(origin.tabId(), target, true))
            return;
    } else {
        const std::optional<QString> containerTab = tabShowingPlanContainer(taskId);
        if (containerTab && focusPlanContainer(*containerTab, target, true))
            return;
        // A document may still take over an active write tab through open(), while a plan always
        // goes on to openTab().
        if (target.section == MacSection::write) {
            open(target.section, target.itemId, target.title, MacViewHint::default_);
            return;
        }
    }
    openTab(target.section, target.itemId, target.title, target.viewHint);
}

// Any task group with a task id will do here, not only a plan, since taskGroupItem() is asked
// directly. openPlanContainer() applies the same conditions again.
bool AppState::canOpenPlanContainer(const QString& tabId) const
{
    const int index = tabIndex(tabId);
    if (index < 0 || tabs_[index].section != MacSection::write)
        return false;
    const std::optional<WorkListItem> group = taskGroupItem(tabs_[index]);
    return group && group->row.taskId;
}

void AppState::openPlanContainer(QString tabId)
{
    const int index = tabIndex(tabId);
    if (index < 0 || tabs_[index].section != MacSection::write || !tabs_[index].itemId)
        return;
    // The id is copied because this same tab may be turned to the plan further down.
    const QString documentId = *tabs_[index].itemId;
    const std::optional<WorkListItem> group = taskGroupItem(tabs_[index]);
    if (!group || !group->row.taskId)
        return;
    const WorkRow& row = group->row;
    const QString taskId = *row.taskId;
    const std::vector<WorkAsset> documents = row.assets();
    const auto document = std::find_if(documents.begin(), documents.end(),
                                       [&](const WorkAsset& asset) { return asset.id == documentId; });
    // A document without an action id, or with one the plan does not list, opens the plan and
    // leaves any step already pending for the task as it is.
    if (document != documents.end() && document->actionId && !document->actionId->isEmpty()
        && planListsStep(row, *document->actionId)) {
        // Stored before the plan is shown, so that the step is there when the tab changes. Each
        // task id holds one step.
        auto steps = pendingPlanSteps_;
        steps[taskId] = *document->actionId;
        setPendingPlanSteps(std::move(steps));
    }
    const MacTabTarget target{MacSection::tasks, taskId, row.planTitle(), MacViewHint::plan};
    // A tab already on the plan wins; otherwise the document's own tab turns into the plan. The
    // recording tab refuses that, and the plan gets a new tab.
    if (findPlanContainerTab(target) || focusPlanContainer(tabId, target, true))
        return;
    openTab(target.section, target.itemId, target.title, target.viewHint);
}

} // namespace keldra
