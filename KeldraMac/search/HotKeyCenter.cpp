#include "search/HotKeyCenter.h"

namespace keldra {

bool HotKeyCenter::registerShortcut(GlobalShortcutSlot, const QString&)
{
    return false;
}

void HotKeyCenter::press(GlobalShortcutSlot slot) const
{
    if (onPress)
        onPress(slot);
}

} // namespace keldra
