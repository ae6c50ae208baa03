/*
 * Wraps one task's action-routed view in a widget that it fills edge to edge, and settles which
 * router the flow answers with: the one given at construction, or one made here on the first
 * request for it.
 */
#include "tasks/views/TaskFlowHost.h"

#include "tasks/TaskFlowRouter.h"
#include "tasks/views/ActionRoutedTaskView.h"

#include <QVBoxLayout>

namespace keldra {

TaskFlowHost::TaskFlowHost(const MacViewEnvironment& env, QString taskId, QString taskTitle, bool hasExistingPlan,
                           std::optional<QString> threadId, std::function<void(const QString&)> onOpenDraft,
                           std::function<void()> onDone, TaskFlowRouter* router, QWidget* parent)
    : QWidget(parent)
    , router_(router)
    , flow_(new ActionRoutedTaskView(env, std::move(taskId), std::move(taskTitle), hasExistingPlan,
                                     std::move(threadId), std::move(onOpenDraft), std::move(onDone), this))
{
    // Read once, at construction: a later change of the router's action id is not followed here,
    // and without a given router none is set.
    if (router_)
        flow_->setActionId(router_->actionId());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flow_);
}

TaskFlowHost::~TaskFlowHost() = default;

void TaskFlowHost::setTabState(TaskTabState* state)
{
    flow_->setTabState(state);
}

TaskFlowRouter& TaskFlowHost::router()
{
    if (router_)
        return *router_;
    if (!ownRouter_)
        ownRouter_ = std::make_unique<TaskFlowRouter>();
    return *ownRouter_;
}

} // namespace keldra
