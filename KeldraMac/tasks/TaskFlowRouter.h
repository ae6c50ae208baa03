#pragma once

#include "tasks/TaskFlowRoute.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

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
    // The action to open goes with it.
    void reset();

    // The action of the task the flow opens on, when it was named (a gate return resuming it);
    // none for the task's own action.
    const std::optional<QString>& actionId() const { return actionId_; }
    void setActionId(std::optional<QString> actionId);

signals:
    void pathChanged();
    void actionIdChanged();

private:
    QList<TaskFlowRoute> path_;
    std::optional<QString> actionId_;
};

} // namespace keldra
