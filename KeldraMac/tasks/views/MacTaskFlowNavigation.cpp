#include "tasks/views/MacTaskFlowNavigation.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacTaskFlowNavigation::MacTaskFlowNavigation(QString taskId, QString taskTitle, bool hasExistingPlan,
                                             TaskFlowRouter& router, QString tabId, MacViewHint viewHint,
                                             QWidget* parent)
    : QWidget(parent)
    , taskId_(std::move(taskId))
    , taskTitle_(std::move(taskTitle))
    , hasExistingPlan_(hasExistingPlan)
    , router_(router)
    , tabId_(std::move(tabId))
    , viewHint_(viewHint)
{
    MacScreenPlaceholder::centredText(*this, taskTitle_.isEmpty() ? tr("Task") : taskTitle_);
}

} // namespace keldra
