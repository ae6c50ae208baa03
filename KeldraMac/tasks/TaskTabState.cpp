/*
 * Ends a tab's task list observation on a pause or a reset; a reset also resets the flow router,
 * and the expanded plan steps survive both.
 */
#include "tasks/TaskTabState.h"

#include "core/AssignChanged.h"

namespace keldra {

TaskTabState::TaskTabState(const MacTabSession&) {}

void TaskTabState::setPlanOpenSteps(std::map<QString, QStringList> steps)
{
    assignChanged(*this, planOpenSteps_, std::move(steps), &TaskTabState::planOpenStepsChanged);
}

void TaskTabState::pauseObservation()
{
    detailViewModel_.cancelObservation();
}

void TaskTabState::resetItem(MacSection)
{
    detailViewModel_.cancelObservation();
    flowRouter_.reset();
}

} // namespace keldra
