#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>

namespace keldra {

// A saved program-wide shortcut as the menu-bar item's launcher items show it: a virtual key code
// and modifier bits in the classic form, with the texts the shortcut store gives for them.
struct MenuBarShortcut {
    static constexpr unsigned command = 256;
    static constexpr unsigned shift = 512;
    static constexpr unsigned option = 2048;
    static constexpr unsigned control = 4096;

    int keyCode = 0;
    unsigned modifiers = 0;
    QString keyName;          // "Space", "F5", "K"
    QString modifierSymbols;  // "Ctrl+Alt+", as GlobalShortcut names the bits set

    bool operator==(const MenuBarShortcut&) const = default;
};

// The menu key equivalent of a shortcut, or none when its key has no one-character name.
// Command is the desktop's Ctrl and control its Meta key.
std::optional<QKeySequence> keyboardShortcut(const MenuBarShortcut& shortcut);

// A launcher item of the menu: its title, and the keys it carries. A shortcut without a key
// equivalent is spelled out after the title instead.
struct MenuBarLauncherItem {
    QString title;
    std::optional<QKeySequence> keys;

    bool operator==(const MenuBarLauncherItem&) const = default;
};
MenuBarLauncherItem launcherItem(const QString& title, const std::optional<MenuBarShortcut>& shortcut);

} // namespace keldra
