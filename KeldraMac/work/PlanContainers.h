#pragma once

#include "app/MacContainerOrigin.h"
#include "app/MacNavEntry.h"
#include "app/MacTab.h"
#include "app/MacTabTarget.h"
#include "work/WorkListItem.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

class AppState;
class WorkListViewModel;

// Plan containers: a task group headed by its plan, which the main window treats as one place. A
// target of a container goes into the tab that already shows part of it. A light handle on the
// window's state and the shared work list; make one where needed.
class PlanContainers {
public:
    explicit PlanContainers(AppState& state);

    // The task group of what the tab shows: a document's group, or the task of a plan tab.
    std::optional<WorkListItem> taskGroupItem(const std::optional<MacTab>& tab) const;
    // The same, kept only when the group is headed by its plan.
    std::optional<WorkListItem> planContainerItem(const std::optional<MacTab>& tab) const;
    std::optional<WorkListItem> planContainerItemForDocument(const QString& documentId) const;
    // Whether the tab shows part of the task's plan container; never the recording tab of a recording.
    bool tabShowsPlanContainerOf(const QString& tabId, const QString& taskId) const;
    // The active tab, else the tabs of the history nearest the current entry, else any tab.
    std::optional<QString> tabShowingPlanContainer(const QString& taskId) const;
    static MacTabTarget documentTarget(const WorkAsset& asset);
    // Selects the tab that shows exactly the target; answers whether there is one.
    bool findPlanContainerTab(const MacTabTarget& target);
    // Puts the target into the tab, and selects it when asked; answers whether the tab shows it.
    bool focusPlanContainer(QString tabId, const MacTabTarget& target, bool select);
    // The work menu's way into a container.
    void openInPlanContainer(const MacTabTarget& target, const QString& taskId, const MacContainerOrigin& origin);
    // Whether the document tab belongs to a task whose plan it can go to.
    bool canOpenPlanContainer(const QString& tabId) const;
    // Goes from the document tab to its plan, handing the document's plan step to the plan screen.
    void openPlanContainer(QString tabId);

    // Stepping through the history lands in the tab that shows the entry's container; answers whether
    // this rule showed the entry.
    bool showHistoryEntryInPlanContainer(const MacNavEntry& entry);
    // Shows the plan in place of its document, without selecting the tab, and forgets the document's
    // visits.
    void replaceDocumentTabWithPlan(QString tabId, const QString& documentId, const QString& taskId,
                                    const QString& title);
    // After a work list change: a tab whose plan document is gone for good falls back to the plan.
    // Ends quietly once the state is gone.
    static QCoro::Task<void> followRemovedPlanDocuments(AppState& state, std::vector<WorkListItem> previous,
                                                        std::vector<WorkListItem> current);

private:
    const std::vector<WorkListItem>& workListItems() const;

    AppState& state_;
};

} // namespace keldra
