/*
 * Gives the plan's document list its behaviour through callbacks that hooks() builds and the
 * constructor passes to the base class. The callbacks point at the app state, the menu state and
 * the clock, which must therefore live as long as the callbacks can run; the task id and the
 * actions are copied. Statuses, tabs and work list entries are looked up when a callback runs, so
 * they follow the current state.
 */
#include "work/views/MacPlanDocumentList.h"

#include "app/AppState.h"
#include "core/Clock.h"
#include "work/OpenWork.h"
#include "work/PlanContainers.h"
#include "work/PlanDocumentStatus.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"

#include <QGuiApplication>

namespace keldra {

namespace {

// A document's menu opens into the plan container of the tab that shows the plan.
MacContainerOrigin menuOrigin(const AppState& state)
{
    return state.activeTabId() ? MacContainerOrigin::tab(*state.activeTabId()) : MacContainerOrigin::workList();
}

} // namespace

// hooks is static because it runs while the base class's arguments are being evaluated, before
// this object's members can be used.
MacPlanDocumentList::MacPlanDocumentList(AppState& appState, QString taskId, std::vector<WorkAsset> documents,
                                         std::vector<WorkListItem> linkedWork, MacWorkMenuState& menuState,
                                         MacWorkMenuItems::Actions actions, const Clock& clock, QWidget* parent)
    : PlanDocumentList(std::move(documents), std::move(linkedWork), hooks(appState, taskId, menuState, actions, clock),
                       parent)
{
}

void MacPlanDocumentList::openDocument(AppState& appState, const WorkAsset& document, bool ownTab)
{
    // A tab of its own skips the plan container lookup and needs no active tab.
    if (ownTab) {
        appState.openTab(MacSection::write, document.id, document.displayTitle(), MacViewHint::default_);
        return;
    }
    const std::optional<QString> activeTabId = appState.activeTabId();
    if (!activeTabId)
        return;
    const MacTabTarget entry = PlanContainers::documentTarget(document);
    PlanContainers containers(appState);
    // The order sets the preference: a container tab already found for the document ends the
    // click, and only without one is the current tab tried. A new tab opens when both come back
    // empty.
    if (containers.findPlanContainerTab(entry) || containers.focusPlanContainer(*activeTabId, entry, true))
        return;
    appState.openTab(entry.section, entry.itemId, entry.title, entry.viewHint);
}

// A document's menu acts on the task's entry in the work list, so it is empty until the list has one;
// from a tab, opening goes into the tab's plan container. Linked work is the Work list's own.
MacPlanDocumentList::Hooks MacPlanDocumentList::hooks(AppState& appState, const QString& taskId,
                                                      MacWorkMenuState& menuState,
                                                      const MacWorkMenuItems::Actions& actions, const Clock& clock)
{
    Hooks hooks;
    AppState* state = &appState;
    MacWorkMenuState* menus = &menuState;
    // Capturing the reference parameter binds to the caller's clock itself, so the callback stays
    // valid after this function returns.
    hooks.status = [state, taskId, &clock](const WorkAsset& document) {
        return planDocumentStatus(document, taskId, *state, clock.now());
    };
    hooks.now = [&clock] { return clock.now(); };
    hooks.onOpen = [state](const WorkAsset& document) {
        openDocument(*state, document, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    };
    hooks.onOpenLinked = [state](const WorkListItem& item) { openWork(WorkTarget{item, std::nullopt}, *state); };
    hooks.documentMenu = [state, menus, taskId, actions](QMenu& menu, const WorkAsset& document) {
        // The model may be null, which counts as having no entry. The lookup is repeated for each
        // menu, so the actions apply to the task's entry in the latest snapshot.
        const std::shared_ptr<WorkListViewModel>& model = SharedWorkList::of(*state).model();
        const std::optional<WorkListItem> entry = model ? workListItemForTaskID(taskId, model->snapshot().items)
                                                        : std::nullopt;
        if (!entry)
            return;
        MacWorkMenuItems::fill(menu, WorkTarget{*entry, document}, *menus, {state, menuOrigin(*state), actions});
    };
    hooks.linkedMenu = [state, menus, actions](QMenu& menu, const WorkListItem& item) {
        // No child is set, so the menu acts on the linked item as a whole row.
        MacWorkMenuItems::fill(menu, WorkTarget{item, std::nullopt}, *menus, {state, MacContainerOrigin::workList(), actions});
    };
    return hooks;
}

} // namespace keldra
