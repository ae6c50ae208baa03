/*
 * Turns a saved shortcut into what a menu item can carry. The key is looked up by code first and
 * by name second, then joined with the translated modifier bits; if no key is found, the item
 * shows the shortcut as text.
 */
#include "settings/MenuBarShortcut.h"

namespace keldra {

namespace {

std::optional<int> namedKey(int keyCode)
{
    switch (keyCode) {
    case 36: return Qt::Key_Return;
    case 48: return Qt::Key_Tab;
    case 49: return Qt::Key_Space;
    case 53: return Qt::Key_Escape;
    case 123: return Qt::Key_Left;
    case 124: return Qt::Key_Right;
    case 125: return Qt::Key_Down;
    case 126: return Qt::Key_Up;
    default: return std::nullopt;
    }
}

std::optional<int> key(const MenuBarShortcut& shortcut)
{
    // The code goes first because names such as "Space" are longer than one character and would
    // fail the length test below.
    if (const auto named = namedKey(shortcut.keyCode))
        return named;
    if (shortcut.keyName.size() != 1)
        return std::nullopt;
    // Qt names a letter key by its capital; the key equivalent is the letter itself.
    const QKeySequence parsed(shortcut.keyName.toLower(), QKeySequence::PortableText);
    if (parsed.isEmpty())
        return std::nullopt;
    return parsed[0].key();
}

} // namespace

std::optional<QKeySequence> keyboardShortcut(const MenuBarShortcut& shortcut)
{
    const auto found = key(shortcut);
    if (!found)
        return std::nullopt;
    // The bits are tested one by one, so they combine freely: 768 is command and shift, and with
    // "K" gives Ctrl+Shift+K.
    Qt::KeyboardModifiers modifiers;
    if (shortcut.modifiers & MenuBarShortcut::command)
        modifiers |= Qt::ControlModifier;
    if (shortcut.modifiers & MenuBarShortcut::option)
        modifiers |= Qt::AltModifier;
    if (shortcut.modifiers & MenuBarShortcut::control)
        modifiers |= Qt::MetaModifier;
    if (shortcut.modifiers & MenuBarShortcut::shift)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(*found)));
}

MenuBarLauncherItem launcherItem(const QString& title, const std::optional<MenuBarShortcut>& shortcut)
{
    if (!shortcut)
        return {title, std::nullopt};
    if (auto keys = keyboardShortcut(*shortcut))
        return {title, std::move(keys)};
    // "F5" has no key equivalent here, so with the symbols "Ctrl+Alt+" the title is followed by
    // three spaces and "Ctrl+Alt+F5".
    return {title + QStringLiteral("   ") + shortcut->modifierSymbols + shortcut->keyName, std::nullopt};
}

} // namespace keldra
