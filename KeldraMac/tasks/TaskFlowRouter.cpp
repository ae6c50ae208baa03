/*
 * Stores the flow's path and the action to open, and signals after the new value is in place.
 */
#include "tasks/TaskFlowRouter.h"

namespace keldra {

void TaskFlowRouter::setPath(QList<TaskFlowRoute> path)
{
    if (path == path_)
        return;
    path_ = std::move(path);
    emit pathChanged();
}

void TaskFlowRouter::reset()
{
    path_.clear();
    // Direct listeners still read the old action id here; it is cleared next.
    emit pathChanged();
    setActionId(std::nullopt);
}

void TaskFlowRouter::setActionId(std::optional<QString> actionId)
{
    if (actionId == actionId_)
        return;
    actionId_ = std::move(actionId);
    emit actionIdChanged();
}

} // namespace keldra
