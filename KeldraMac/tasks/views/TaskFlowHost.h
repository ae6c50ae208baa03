#pragma once

#include "app/MacViewEnvironment.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class ActionRoutedTaskView;
class TaskFlowRouter;
class TaskTabState;

// The flow of one task: its action-routed view, on the router given by the tab, else on one of
// the host's own, made when first asked for and kept while the host lives.
class TaskFlowHost : public QWidget {
    Q_OBJECT

public:
    // The router, when given, is not owned and must outlive the host.
    TaskFlowHost(const MacViewEnvironment& env, QString taskId, QString taskTitle, bool hasExistingPlan,
                 std::optional<QString> threadId, std::function<void(const QString&)> onOpenDraft,
                 std::function<void()> onDone, TaskFlowRouter* router = nullptr, QWidget* parent = nullptr);
    ~TaskFlowHost() override;

    TaskFlowRouter& router();
    // Where the task's plan keeps the steps the user opened.
    void setTabState(TaskTabState* state);
    ActionRoutedTaskView& flow() const { return *flow_; }

private:
    TaskFlowRouter* router_;
    std::unique_ptr<TaskFlowRouter> ownRouter_;
    ActionRoutedTaskView* flow_;
};

} // namespace keldra
