/*
 * Stores the open row's identifier and frame, and signals only when a new value differs from the
 * old one.
 */
#include "ui/SwipeRowCoordinator.h"

namespace keldra {

void SwipeRowCoordinator::setOpenRowID(std::optional<QString> id)
{
    if (id == openRowID_)
        return;
    openRowID_ = std::move(id);
    emit openRowIDChanged();
}

void SwipeRowCoordinator::setOpenFrame(QRectF frame)
{
    if (frame == openFrame_)
        return;
    openFrame_ = frame;
    emit openFrameChanged();
}

} // namespace keldra
