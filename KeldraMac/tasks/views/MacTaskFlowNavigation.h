#pragma once

#include "app/MacViewHint.h"

#include <QString>
#include <QWidget>

namespace keldra {

class TaskFlowRouter;

// The task flow of a tab: its screens stacked on the tab session's router.
class MacTaskFlowNavigation : public QWidget {
    Q_OBJECT

public:
    MacTaskFlowNavigation(QString taskId, QString taskTitle, bool hasExistingPlan, TaskFlowRouter& router,
                          QString tabId, MacViewHint viewHint, QWidget* parent = nullptr);

    const QString& taskId() const { return taskId_; }
    const QString& taskTitle() const { return taskTitle_; }
    bool hasExistingPlan() const { return hasExistingPlan_; }
    TaskFlowRouter& router() const { return router_; }
    const QString& tabId() const { return tabId_; }
    MacViewHint viewHint() const { return viewHint_; }

private:
    QString taskId_;
    QString taskTitle_;
    bool hasExistingPlan_;
    // The tab session's; it outlives the screen.
    TaskFlowRouter& router_;
    QString tabId_;
    MacViewHint viewHint_;
};

} // namespace keldra
