#pragma once

#include <QString>

#include <array>

namespace keldra {

// The two program-wide shortcuts; the raw value is also the hot key's id.
enum class GlobalShortcutSlot : quint32 { search = 1, create = 2 };

namespace global_shortcut_slot {

inline constexpr std::array<GlobalShortcutSlot, 2> all{GlobalShortcutSlot::search, GlobalShortcutSlot::create};

inline quint32 raw(GlobalShortcutSlot slot) { return static_cast<quint32>(slot); }
// "Search from anywhere", "Create New from anywhere".
QString title(GlobalShortcutSlot slot);
// "keldra.globalShortcut.search", "keldra.globalShortcut.create".
QString defaultsKey(GlobalShortcutSlot slot);
inline GlobalShortcutSlot other(GlobalShortcutSlot slot)
{
    return slot == GlobalShortcutSlot::search ? GlobalShortcutSlot::create : GlobalShortcutSlot::search;
}

} // namespace global_shortcut_slot

} // namespace keldra
