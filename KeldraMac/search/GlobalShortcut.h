#pragma once

#include "search/GlobalShortcutSlot.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace keldra {

// A key combination as it is stored, compared and registered: the keyboard's virtual key code
// (12 is Q, 40 is K, 49 is Space) and the modifier bits command 0x100, shift 0x200, option 0x800,
// control 0x1000. On this desktop command stands for Ctrl, option for Alt and control for Super.
struct GlobalShortcut {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;

    quint32 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const GlobalShortcut&) const = default;

    // The modifier names, then the key's name: "Ctrl+K", "Alt+Super+Space".
    QString displayText() const;
    // "Ctrl+", "Alt+", "Shift+", "Super+" for the bits present (command, option, shift, control), in that order.
    static QString modifierSymbols(quint32 modifiers);
    // A fixed name for the special keys, else the current layout's character, else "Key <code>".
    static QString keyName(quint32 keyCode);
    // Where the current keyboard layout's character of a key comes from; none gives no character.
    static std::function<std::optional<QString>(quint32 keyCode)>& layoutKeyName();

    // The stored form: the JSON object {"keyCode", "modifiers"}.
    QByteArray toData() const;
    // None for anything but that object with two whole numbers in range.
    static std::optional<GlobalShortcut> fromData(const QByteArray& data);
};

// Why a combination was refused.
struct GlobalShortcutRefusal {
    enum class Kind { reserved, sameAsOtherSlot, failed, needsModifier, systemShortcut, refusedBySystem };

    Kind kind = Kind::needsModifier;
    // reserved: what the combination belongs to.
    QString owner;
    // sameAsOtherSlot: the slot that has it.
    GlobalShortcutSlot slot = GlobalShortcutSlot::search;
    // failed: the registration's error code.
    int code = 0;

    static GlobalShortcutRefusal of(Kind kind) { return {kind, {}, GlobalShortcutSlot::search, 0}; }
    static GlobalShortcutRefusal failed(int code) { return {Kind::failed, {}, GlobalShortcutSlot::search, code}; }
    bool operator==(const GlobalShortcutRefusal&) const = default;

    // The sentence shown for the refusal of that shortcut.
    QString message(const GlobalShortcut& shortcut) const;
};

// One slot's state: saved and registered, saved but not registered, or nothing saved.
struct GlobalShortcutStatus {
    enum class Kind { set, unavailable, none };

    Kind kind = Kind::none;
    GlobalShortcut shortcut;
    GlobalShortcutRefusal refusal;

    static GlobalShortcutStatus none() { return {}; }
    static GlobalShortcutStatus set(GlobalShortcut shortcut) { return {Kind::set, shortcut, {}}; }
    static GlobalShortcutStatus unavailable(GlobalShortcut shortcut, GlobalShortcutRefusal refusal)
    {
        return {Kind::unavailable, shortcut, refusal};
    }
    // The shortcut of a set or unavailable slot.
    std::optional<GlobalShortcut> saved() const
    {
        return kind == Kind::none ? std::nullopt : std::optional<GlobalShortcut>(shortcut);
    }
    bool operator==(const GlobalShortcutStatus& other) const
    {
        return kind == other.kind && (kind == Kind::none || shortcut == other.shortcut) &&
               (kind != Kind::unavailable || refusal == other.refusal);
    }
};

} // namespace keldra
