/*
 * Supplies the factory that builds the tasks section's item screens. The tab's view hint picks
 * between two widgets: the detail view, which is handed the session itself, and the flow, which is
 * handed a router and state taken from that session.
 */
#include "tasks/views/TasksScreens.h"

#include "app/MacTab.h"
#include "app/MacTabSession.h"
#include "tasks/TaskTabState.h"
#include "tasks/views/MacTaskDetailView.h"
#include "tasks/views/MacTaskFlowNavigation.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

namespace {

QWidget* makeTaskScreen(const MacViewEnvironment& env, const MacTab& tab,
                        const std::shared_ptr<MacTabSession>& session, QWidget* parent)
{
    if (tab.viewHint == MacViewHint::detail)
        return new MacTaskDetailView(env, *tab.itemId, tab.id, session, parent);
    // The router given to the flow and the state set on it afterwards come from this one object,
    // so they must stay a pair from the same session.
    TaskTabState& state = session->state<TaskTabState>();
    auto* flow = new MacTaskFlowNavigation(env, *tab.itemId, tab.title.isEmpty() ? QStringLiteral("Task") : tab.title,
                                           false, state.flowRouter(), tab.id, tab.viewHint, parent);
    flow->setTabState(&state);
    return flow;
}

} // namespace

void registerTasksScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::tasks, makeTaskScreen);
}

} // namespace keldra
