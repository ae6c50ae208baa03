#pragma once

#include "search/GlobalShortcut.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class Defaults;
class HotKeyCenter;

// One enabled shortcut of the desktop itself, in the modifier bits of GlobalShortcut.
struct SystemShortcut {
    quint32 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const SystemShortcut&) const = default;
};

// The two program-wide shortcuts: checked against the desktop's and the program's own, saved
// under their defaults keys as {"keyCode","modifiers"} data, registered with the hot key center at
// start, and each slot's status. A refused change never loses the slot's working shortcut.
// Main thread only.
class GlobalShortcutStore : public QObject {
    Q_OBJECT

public:
    using SystemShortcuts = std::function<std::vector<SystemShortcut>()>;

    GlobalShortcutStore(Defaults& defaults, std::shared_ptr<HotKeyCenter> center, SystemShortcuts systemShortcuts = {},
                        QObject* parent = nullptr);
    ~GlobalShortcutStore() override;

    HotKeyCenter& center() const { return *center_; }
    // Registers the saved shortcuts; the application model calls it once as it starts.
    void start();
    GlobalShortcutStatus status(GlobalShortcutSlot slot) const;
    // The slot's saved shortcut, registered or not.
    std::optional<GlobalShortcut> shortcut(GlobalShortcutSlot slot) const { return status(slot).saved(); }
    // Checks, registers and saves; the refusal, or none when the slot now has the shortcut.
    std::optional<GlobalShortcutRefusal> set(const GlobalShortcut& shortcut, GlobalShortcutSlot slot);
    void clear(GlobalShortcutSlot slot);
    // After the center was suspended and resumed: a slot whose saved shortcut is live again is set,
    // any other saved one is registered again.
    void registerSaved();
    std::optional<GlobalShortcutRefusal> validate(const GlobalShortcut& shortcut, GlobalShortcutSlot slot,
                                                  const std::optional<GlobalShortcut>& other) const;

signals:
    void statusChanged(keldra::GlobalShortcutSlot slot);

private:
    std::optional<GlobalShortcut> storedShortcut(GlobalShortcutSlot slot) const;
    void setStatus(GlobalShortcutSlot slot, GlobalShortcutStatus status);
    void registerAndRecord(const GlobalShortcut& shortcut, GlobalShortcutSlot slot);

    Defaults& defaults_;
    std::shared_ptr<HotKeyCenter> center_;
    SystemShortcuts systemShortcuts_;
    std::map<GlobalShortcutSlot, GlobalShortcutStatus> statuses_;
};

} // namespace keldra
