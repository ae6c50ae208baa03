#include "work/MacWorkMenuState.h"

#include "core/Detached.h"

namespace keldra {

void MacWorkMenuState::setActionError(std::optional<QString> error)
{
    if (error == actionError_)
        return;
    actionError_ = std::move(error);
    emit actionErrorChanged();
}

void MacWorkMenuState::setArchiveConfirmation(std::optional<WorkArchiveConfirmation> confirmation)
{
    if (confirmation == archiveConfirmation_)
        return;
    archiveConfirmation_ = std::move(confirmation);
    emit archiveConfirmationChanged();
}

void MacWorkMenuState::setTrashTarget(std::optional<WorkTarget> target)
{
    if (target == trashTarget_)
        return;
    trashTarget_ = std::move(target);
    emit trashTargetChanged();
}

void MacWorkMenuState::run(Action action)
{
    detach(
        this,
        [this, action = std::move(action)](Bound bound) -> QCoro::Task<void> {
            // Kept in this frame: the action's task may point into it until it ends.
            const Action running = action;
            QCoro::Task<std::optional<QString>> step = running();
            std::optional<QString> error = co_await bound(std::move(step));
            if (error)
                setActionError(std::move(error));
        },
        QStringLiteral("Work"));
}

} // namespace keldra
