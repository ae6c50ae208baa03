// Plan containers in the history and after a plan's document is removed: stepping lands in the tab
// that shows the container, and a tab whose document is gone falls back to the plan.

#include "work/PlanContainers.h"

#include "app/AppState.h"
#include "app/NavHistoryCleaning.h"
#include "core/Detached.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/WorkRole.h"

namespace keldra {

// The entry is treated as if it were a tab, so the group lookup for open tabs also serves past
// visits. A tab showing exactly the entry's item wins; otherwise the tab of the visit is reused,
// provided it still belongs to the same task.
bool PlanContainers::showHistoryEntryInPlanContainer(const MacNavEntry& entry)
{
    const MacSection section = entry.section();
    if (!entry.itemId() || (section != MacSection::write && section != MacSection::tasks))
        return false;
    // The empty id does no harm: taskGroupItem reads only the section, item and view hint. A tasks
    // entry whose hint is not plan therefore finds no group and ends at the check below.
    const MacTab visited{QString(), section, entry.itemId(), QString(), entry.viewHint, std::nullopt};
    const std::optional<WorkListItem> group = taskGroupItem(visited);
    if (!group || !group->row.taskId)
        return false;
    const QString fallbackTitle = section == MacSection::write ? QStringLiteral("Document") : QStringLiteral("Task");
    const MacTabTarget target{section, *entry.itemId(), entry.title.value_or(fallbackTitle), entry.viewHint};
    if (findPlanContainerTab(target))
        return true;
    // The tab the entry was visited in, while it still shows part of the same container.
    const int index = entry.tabId ? state_.tabIndex(*entry.tabId) : -1;
    if (index < 0)
        return false;
    // The tab may have moved on since the visit, so its present group is compared by task id
    // before its content is replaced.
    const std::optional<WorkListItem> tabGroup = taskGroupItem(state_.tabs()[index]);
    if (!tabGroup || tabGroup->row.taskId != group->row.taskId)
        return false;
    return focusPlanContainer(*entry.tabId, target, true);
}

void PlanContainers::replaceDocumentTabWithPlan(QString tabId, const QString& documentId, const QString& taskId,
                                                const QString& title)
{
    // Checked again because the caller suspends between listing the tabs and calling this: by now
    // the tab may be closed or show something else, and then it is left alone.
    const int index = state_.tabIndex(tabId);
    if (index < 0 || state_.tabs()[index].section != MacSection::write || state_.tabs()[index].itemId != documentId)
        return;
    // The history is cleaned only after the tab has taken the plan, so a refused change keeps the
    // document's visits.
    if (!focusPlanContainer(tabId, MacTabTarget{MacSection::tasks, taskId, title, MacViewHint::plan}, false))
        return;
    CleanedHistory cleaned =
        removingHistoryEntries(MacSection::write, documentId, state_.navHistory(), state_.navHistoryIndex());
    // The index was worked out for the cleaned entries, so the two are set together.
    state_.setNavHistory(std::move(cleaned.entries));
    state_.setNavHistoryIndex(cleaned.index);
}

QCoro::Task<void> PlanContainers::followRemovedPlanDocuments(AppState& state, std::vector<WorkListItem> previous,
                                                             std::vector<WorkListItem> current)
{
    const Bound bound(&state);
    // A copy, because the loop suspends and replaceDocumentTabWithPlan changes the state's tabs
    // while it runs.
    const QList<MacTab> tabs = state.tabs();
    for (const MacTab& tab : tabs) {
        if (tab.section != MacSection::write || !tab.itemId)
            continue;
        const QString documentId = *tab.itemId;
        const std::optional<WorkListItem> before = workListItemContainingAsset(documentId, previous);
        if (!before || before->row.kind != WorkRow::Kind::taskGroup
            || workRole(before->row.root.assetType) != WorkRole::plan || !before->row.taskId)
            continue;
        const QString taskId = *before->row.taskId;
        // Only a document that left the list is looked into, and leaving the list is not proof of
        // removal: the model is asked below before the tab changes.
        if (workListItemContainingAsset(documentId, current))
            continue;
        const std::optional<WorkListItem> group = workListItemForTaskID(taskId, current);
        if (!group)
            continue;
        // The model may be replaced at sign-out while the read runs: keep this one alive.
        const std::shared_ptr<WorkListViewModel> model = SharedWorkList::of(state).model();
        auto reading = bound(model->assetIsGone(documentId));
        const bool gone = co_await reading;
        if (gone)
            PlanContainers(state).replaceDocumentTabWithPlan(tab.id, documentId, taskId, group->row.planTitle());
    }
}

} // namespace keldra
