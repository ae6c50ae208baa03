#include "tasks/views/TaskPlanView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

TaskPlanView::TaskPlanView(std::unique_ptr<TaskPlanViewModel> viewModel, QWidget* parent)
    : QWidget(parent)
    , viewModel_(std::move(viewModel))
{
    setObjectName(QStringLiteral("task-plan"));
    const QString& title = viewModel_->taskTitle();
    MacScreenPlaceholder::centredText(*this, title.isEmpty() ? tr("Task") : title);
}

TaskPlanView::~TaskPlanView() = default;

} // namespace keldra
