#pragma once

#include "tasks/TaskPlanViewModel.h"

#include <QWidget>

#include <memory>

namespace keldra {

// The task plan screen of one task, holding its own plan model. Until the plan screens exist it
// shows the task's title, quietly.
class TaskPlanView : public QWidget {
    Q_OBJECT

public:
    TaskPlanView(std::unique_ptr<TaskPlanViewModel> viewModel, QWidget* parent = nullptr);
    ~TaskPlanView() override;

    const TaskPlanViewModel& viewModel() const { return *viewModel_; }

private:
    std::unique_ptr<TaskPlanViewModel> viewModel_;
};

} // namespace keldra
