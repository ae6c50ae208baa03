/*
 * Reads the stored choice once, at construction, with true when there is none, and writes back
 * real changes.
 */
#include "settings/MenuBarVisibility.h"

#include "core/Defaults.h"

namespace keldra {

MenuBarVisibility::MenuBarVisibility(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , isVisible_(defaults.optionalBool(QLatin1String(defaultsKey)).value_or(true))
{
}

void MenuBarVisibility::setVisible(bool visible)
{
    if (isVisible_ == visible)
        return;
    isVisible_ = visible;
    // Stored before the signal, so slots find the new value in the defaults.
    defaults_.setBool(QLatin1String(defaultsKey), visible);
    emit isVisibleChanged(visible);
}

} // namespace keldra
