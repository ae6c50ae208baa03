#pragma once

#include "search/GlobalShortcutSlot.h"

#include <QString>

#include <functional>

namespace keldra {

// Registers program-wide hot keys with the desktop and reports their presses. This desktop layer
// has no way to grab keys yet, so no registration succeeds. Main thread only.
class HotKeyCenter {
public:
    std::function<void(GlobalShortcutSlot)> onPress;

    // Whether the key combination (its stored form) now works from anywhere.
    bool registerShortcut(GlobalShortcutSlot slot, const QString& shortcut);
    // Called by the desktop layer when a registered combination is pressed.
    void press(GlobalShortcutSlot slot) const;
};

} // namespace keldra
