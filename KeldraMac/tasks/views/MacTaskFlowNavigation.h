#pragma once

#include "app/MacViewEnvironment.h"
#include "core/MacViewHint.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace keldra {

class TaskFlowHost;
class TaskFlowRouter;
class TaskTabState;

// The task flow of a tab. Before showing the flow it checks once whether the task's single draft
// is already written; the tab then becomes that draft's document tab instead. The flow starts with
// an existing plan exactly when the tab was opened on the plan; opening a draft re-points the tab,
// and finishing closes it (or sends the last tab home).
class MacTaskFlowNavigation : public QWidget {
    Q_OBJECT

public:
    // Without a tab id the tab is never re-pointed or closed.
    MacTaskFlowNavigation(const MacViewEnvironment& env, QString taskId, QString taskTitle, bool hasExistingPlan,
                          TaskFlowRouter& router, QString tabId, MacViewHint viewHint, QWidget* parent = nullptr);

    const QString& taskId() const { return taskId_; }
    const QString& taskTitle() const { return taskTitle_; }
    bool hasExistingPlan() const { return hasExistingPlan_; }
    TaskFlowRouter& router() const { return router_; }
    const QString& tabId() const { return tabId_; }
    MacViewHint viewHint() const { return viewHint_; }
    // The flow, once the draft check has let it show.
    TaskFlowHost* flow() const { return flow_; }

    // True when it re-pointed the tab at the task's draft.
    QCoro::Task<bool> openExistingDraft();
    // The tab's state, which keeps the plan steps the user opened; set before the view is shown.
    void setTabState(TaskTabState* state) { tabState_ = state; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> check();
    void showFlow(bool hasExistingPlan);
    void openDraft(const QString& draftId) const;
    void finish() const;

    MacViewEnvironment env_;
    QString taskId_;
    QString taskTitle_;
    bool hasExistingPlan_;
    // The tab session's; it outlives the screen.
    TaskFlowRouter& router_;
    QString tabId_;
    MacViewHint viewHint_;
    bool checkStarted_ = false;
    TaskTabState* tabState_ = nullptr;
    TaskFlowHost* flow_ = nullptr;
};

} // namespace keldra
