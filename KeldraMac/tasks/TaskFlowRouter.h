#pragma once

#include "tasks/TaskFlowRoute.h"

#include <QList>
#include <QObject>

namespace keldra {

// The navigation stack of the task flow shown in a tab, shared by the tab's session and the views
// inside the flow. There are no routes yet, so the flow always shows its root; the router's job is to
// hold the stack and bring it back to the root.
class TaskFlowRouter : public QObject {
    Q_OBJECT

public:
    explicit TaskFlowRouter(QObject* parent = nullptr) : QObject(parent) {}

    const QList<TaskFlowRoute>& path() const { return path_; }
    // Notifies only when the path changes.
    void setPath(QList<TaskFlowRoute> path);
    // Back to the root; notifies every time, so a flow that is already at its root still hears it.
    void reset();

signals:
    void pathChanged();

private:
    QList<TaskFlowRoute> path_;
};

} // namespace keldra
