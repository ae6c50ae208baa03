#include "launcher/LauncherController.h"

namespace keldra {

void LauncherController::present(Mode mode)
{
    if (mode_ == mode) {
        emit focusRequested();
        return;
    }
    setMode(mode);
}

void LauncherController::dismiss(int)
{
    setMode(Mode::hidden);
}

void LauncherController::setMode(Mode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    emit modeChanged(mode);
}

} // namespace keldra
