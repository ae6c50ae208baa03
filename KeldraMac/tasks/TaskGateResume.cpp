#include "tasks/TaskGateResume.h"

#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "providers/ActionGateReturns.h"
#include "tasks/TaskTabState.h"

namespace keldra {

TaskGateResume& TaskGateResume::of(AppState& state)
{
    if (auto* made = state.findChild<TaskGateResume*>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    return *new TaskGateResume(state);
}

TaskGateResume::TaskGateResume(AppState& state)
    : QObject(&state)
    , state_(state)
{
    connect(&ActionGateReturns::shared(), &ActionGateReturns::actionGateUnclaimed, this, &TaskGateResume::resume);
}

void TaskGateResume::resume(const ActionGateReturn& gateReturn)
{
    const QString tabId = state_.openTab(MacSection::tasks, gateReturn.taskId(), QStringLiteral("Task"),
                                         MacViewHint::default_);
    // The flow builds its surface once the pane has placed it, so the action reaches it in time.
    if (const std::shared_ptr<MacTabSession> session = state_.tabSession(tabId))
        session->state<TaskTabState>().flowRouter().setActionId(gateReturn.actionId());
}

} // namespace keldra
