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
    emit pathChanged();
}

} // namespace keldra
