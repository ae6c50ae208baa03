#pragma once

#include "work/WorkTarget.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace keldra {

// What the work menus and their dialogs share: each screen that shows work menus owns one, created
// empty. An action's failure sentence lands here for the screen's alert.
class MacWorkMenuState : public QObject {
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit MacWorkMenuState(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QString>& actionError() const { return actionError_; }
    void setActionError(std::optional<QString> error);
    // The archive question waiting for the user's answer.
    const std::optional<WorkArchiveConfirmation>& archiveConfirmation() const { return archiveConfirmation_; }
    void setArchiveConfirmation(std::optional<WorkArchiveConfirmation> confirmation);
    // The target whose move to the Trash waits for the user's confirmation.
    const std::optional<WorkTarget>& trashTarget() const { return trashTarget_; }
    void setTrashTarget(std::optional<WorkTarget> target);
    // Starts the action and returns at once; its sentence becomes the action error unless the state
    // is gone by then.
    void run(Action action);

signals:
    void actionErrorChanged();
    void archiveConfirmationChanged();
    void trashTargetChanged();

private:
    std::optional<QString> actionError_;
    std::optional<WorkArchiveConfirmation> archiveConfirmation_;
    std::optional<WorkTarget> trashTarget_;
};

} // namespace keldra
