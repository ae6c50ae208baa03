#pragma once

#include "app/TabState.h"
#include "tasks/TaskFlowRouter.h"
#include "tasks/TasksViewModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

namespace keldra {

class MacTabSession;

// The tasks shown in a tab: the task detail's model, the task flow's navigation, which goes back to
// its root when the tab shows something else, and the plan steps the user expanded, which stay.
class TaskTabState : public QObject, public TabState {
    Q_OBJECT

public:
    explicit TaskTabState(const MacTabSession& session);

    TasksViewModel& detailViewModel() { return detailViewModel_; }
    TaskFlowRouter& flowRouter() { return flowRouter_; }
    // Per task id, the plan steps the user has expanded. Notifies only when they change.
    const std::map<QString, QStringList>& planOpenSteps() const { return planOpenSteps_; }
    void setPlanOpenSteps(std::map<QString, QStringList> steps);

    void pauseObservation() override;
    void resetItem(MacSection next) override;

signals:
    void planOpenStepsChanged();

private:
    TasksViewModel detailViewModel_;
    TaskFlowRouter flowRouter_;
    std::map<QString, QStringList> planOpenSteps_;
};

} // namespace keldra
