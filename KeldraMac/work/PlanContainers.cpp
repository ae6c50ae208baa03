// Plan containers: moving between a plan and its documents prefers the tab that already shows part
// of the same container over a tab per document.

#include "work/PlanContainers.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "api/models/AssetKindDefinition.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/WorkRole.h"

#include <algorithm>

namespace keldra {

namespace {

// Both halves matter: a task group whose root asset has another role is still a group for
// taskGroupItem, but not a plan container.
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
    const std::optional<WorkAsset> plan = row.plan();
    if (!plan || !plan->planStepIds)
        return true;
    // An empty list still counts as a list and refuses every step, whereas an absent one accepts
    // every step. With steps a and b, action c answers false.
    const auto& steps = *plan->planStepIds;
    return std::find(steps.begin(), steps.end(), actionId) != steps.end();
}

} // namespace

PlanContainers::PlanContainers(AppState& state)
    : state_(state)
{
}

const std::vector<WorkListItem>& PlanContainers::workListItems() const
{
    return SharedWorkList::of(state_).model()->snapshot().items;
}

// The two sections hold different ids in itemId: a document tab holds an asset id, looked up
// through the group that contains it, while a plan tab holds the task id itself. A tasks tab
// without the plan hint has no group here.
std::optional<WorkListItem> PlanContainers::taskGroupItem(const std::optional<MacTab>& tab) const
{
    if (!tab || !tab->itemId)
        return std::nullopt;
    const std::vector<WorkListItem>& items = workListItems();
    if (tab->section == MacSection::write) {
        std::optional<WorkListItem> item = workListItemContainingAsset(*tab->itemId, items);
        if (item && item->row.kind == WorkRow::Kind::taskGroup)
            return item;
        return std::nullopt;
    }
    if (tab->section == MacSection::tasks && tab->viewHint == MacViewHint::plan)
        return workListItemForTaskID(*tab->itemId, items);
    return std::nullopt;
}

std::optional<WorkListItem> PlanContainers::planContainerItem(const std::optional<MacTab>& tab) const
{
    return keptWhenPlanContainer(taskGroupItem(tab));
}

std::optional<WorkListItem> PlanContainers::planContainerItemForDocument(const QString& documentId) const
{
    return keptWhenPlanContainer(workListItemContainingAsset(documentId, workListItems()));
}

bool PlanContainers::tabShowsPlanContainerOf(const QString& tabId, const QString& taskId) const
{
    const int index = state_.tabIndex(tabId);
    if (state_.isProtectedRecordingTab(tabId) || index < 0)
        return false;
    // The container's task id is optional; a group without one compares unequal to any taskId, so
    // it never matches.
    const std::optional<WorkListItem> container = planContainerItem(state_.tabs()[index]);
    return container && container->row.taskId == taskId;
}

std::optional<QString> PlanContainers::tabShowingPlanContainer(const QString& taskId) const
{
    if (state_.activeTabId() && tabShowsPlanContainerOf(*state_.activeTabId(), taskId))
        return state_.activeTabId();
    // The current entry and the older ones, nearest first, then the forward entries.
    const QList<MacNavEntry>& history = state_.navHistory();
    // With five entries and the current index 2, the order becomes 2, 1, 0, 3, 4. An index past
    // the end is clamped to the last entry, an index of -1 skips the first loop and leaves all
    // entries to the second, and an empty history gives an empty order.
    const int current = state_.navHistoryIndex();
    std::vector<qsizetype> order;
    for (qsizetype position = std::min<qsizetype>(current, history.size() - 1); position >= 0; --position)
        order.push_back(position);
    for (qsizetype position = std::max(current + 1, 0); position < history.size(); ++position)
        order.push_back(position);
    for (const qsizetype position : order) {
        const std::optional<QString>& tabId = history[position].tabId;
        if (tabId && tabShowsPlanContainerOf(*tabId, taskId))
            return tabId;
    }
    // Reaches tabs that no history entry names; the first one in tab order wins.
    for (const MacTab& tab : state_.tabs()) {
        if (tabShowsPlanContainerOf(tab.id, taskId))
            return tab.id;
    }
    return std::nullopt;
}

MacTabTarget PlanContainers::documentTarget(const WorkAsset& asset)
{
    const QString title = asset.title.isEmpty()
                              ? QStringLiteral("Untitled ") + AssetKindDefinition::labelFor(asset.assetType).toLower()
                              : asset.title;
    return MacTabTarget{MacSection::write, asset.id, title, MacViewHint::default_};
}

// The search goes by section and item only, so the view hint plays no part in finding the tab.
bool PlanContainers::findPlanContainerTab(const MacTabTarget& target)
{
    const int index = state_.firstTabShowing(target.section, target.itemId);
    if (index < 0)
        return false;
    // A task tab found this way may carry another hint, so the target's hint is written before the
    // tab is selected; otherwise the task could open in the wrong view. Document tabs keep the
    // hint they have.
    if (target.section == MacSection::tasks) {
        QList<MacTab> tabs = state_.tabs();
        tabs[index].viewHint = target.viewHint;
        state_.setTabs(std::move(tabs));
    }
    const QString id = state_.tabs()[index].id;
    state_.selectTab(id);
    return true;
}

// The id is taken by value so that it stays valid while the tabs change, even if the caller passed
// a reference into one of them. A recording tab that is protected is refused and keeps its
// content.
bool PlanContainers::focusPlanContainer(QString tabId, const MacTabTarget& target, bool select)
{
    const int index = state_.tabIndex(tabId);
    if (state_.isProtectedRecordingTab(tabId) || index < 0)
        return false;
    // Copied, so that the section and item handed to retargetTab do not refer into the tab list it
    // may change.
    const MacTab shown = state_.tabs()[index];
    const bool replaced = state_.retargetTab(tabId, shown.section, shown.itemId, target.section, target.itemId,
                                      target.title, target.viewHint);
    if (!replaced || !select)
        return replaced;
    if (state_.activeTabId() != tabId)
        state_.selectTab(tabId);
    return true;
}

// Tries the least disruptive place first: a tab that shows the target already, then a tab of the
// container, then a new place. A tab origin names the container tab itself, so no search is made
// for it; if that tab refuses the target, openTab takes over.
void PlanContainers::openInPlanContainer(const MacTabTarget& target, const QString& taskId,
                                         const MacContainerOrigin& origin)
{
    if (findPlanContainerTab(target))
        return;
    if (origin.kind() == MacContainerOrigin::Kind::tab) {
        if (focusPlanContainer(origin.tabId(), target, true))
            return;
    } else {
        const std::optional<QString> containerTab = tabShowingPlanContainer(taskId);
        if (containerTab && focusPlanContainer(*containerTab, target, true))
            return;
        // Without a container tab, a document goes through the state's ordinary open, while a plan
        // falls through to openTab with its own view hint.
        if (target.section == MacSection::write) {
            state_.open(target.section, target.itemId, target.title, MacViewHint::default_);
            return;
        }
    }
    state_.openTab(target.section, target.itemId, target.title, target.viewHint);
}

// Uses taskGroupItem and not planContainerItem, so a group not headed by its plan qualifies too,
// as long as it has a task id. openPlanContainer makes the same checks again, because the tab may
// change between the two calls.
bool PlanContainers::canOpenPlanContainer(const QString& tabId) const
{
    const int index = state_.tabIndex(tabId);
    if (index < 0 || state_.tabs()[index].section != MacSection::write)
        return false;
    const std::optional<WorkListItem> group = taskGroupItem(state_.tabs()[index]);
    return group && group->row.taskId;
}

void PlanContainers::openPlanContainer(QString tabId)
{
    const int index = state_.tabIndex(tabId);
    if (index < 0 || state_.tabs()[index].section != MacSection::write || !state_.tabs()[index].itemId)
        return;
    // Copied before anything changes, since the tab may be retargeted further down and no longer
    // hold the document.
    const QString documentId = *state_.tabs()[index].itemId;
    const std::optional<WorkListItem> group = taskGroupItem(state_.tabs()[index]);
    if (!group || !group->row.taskId)
        return;
    const WorkRow& row = group->row;
    const QString taskId = *row.taskId;
    const std::vector<WorkAsset> documents = row.assets();
    const auto document = std::find_if(documents.begin(), documents.end(),
                                       [&](const WorkAsset& asset) { return asset.id == documentId; });
    // A step is handed over only if the document is in the row, has a non-empty action id, and the
    // plan does not leave that id out of its list. In the other cases the plan opens without a new
    // pending step.
    if (document != documents.end() && document->actionId && !document->actionId->isEmpty()
        && planListsStep(row, *document->actionId)) {
        // The whole map is read, changed and written back, so steps waiting for other tasks
        // survive; an earlier step for this task is replaced. This comes before the tab switch so
        // that the step is already there when the plan shows.
        auto steps = state_.account().pendingPlanSteps();
        steps[taskId] = *document->actionId;
        state_.account().setPendingPlanSteps(std::move(steps));
    }
    const MacTabTarget target{MacSection::tasks, taskId, row.planTitle(), MacViewHint::plan};
    // The order decides which tab is used: an open plan tab is selected and the document tab stays
    // as it was; only without one does the document tab turn into the plan. A new tab is the last
    // resort.
    if (findPlanContainerTab(target) || focusPlanContainer(tabId, target, true))
        return;
    state_.openTab(target.section, target.itemId, target.title, target.viewHint);
}

} // namespace keldra
