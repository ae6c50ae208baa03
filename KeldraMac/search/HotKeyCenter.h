#pragma once

#include "platform/hotkeys/HotKeyBackend.h"
#include "search/GlobalShortcut.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace keldra {

// Registers one system-wide hot key per slot with the desktop, remembers what is bound to each
// slot across a suspension, and turns a press into onPress with the slot. Without a desktop
// backend (no display) every registration fails with -50. Main thread only.
class HotKeyCenter {
public:
    struct Registration {
        enum class Kind { failed, registered, refused };

        Kind kind = Kind::registered;
        int code = 0;

        static Registration failed(int code) { return {Kind::failed, code}; }
        bool operator==(const Registration&) const = default;
    };

    explicit HotKeyCenter(std::unique_ptr<HotKeyBackend> backend = nullptr);
    ~HotKeyCenter();

    std::function<void(GlobalShortcutSlot)> onPress;
    // A registration the desktop took back after it was made (a portal's user said no); the slot
    // is no longer live.
    std::function<void(GlobalShortcutSlot)> onRefused;

    // Releases the slot's registration first, so registering the same combination again works.
    Registration registerShortcut(const GlobalShortcut& shortcut, GlobalShortcutSlot slot);
    void unregister(GlobalShortcutSlot slot);
    // Releases every registration and keeps the bindings, so nothing fires while a key is recorded.
    void suspend();
    // Registers again every binding without a live registration; returns the failures.
    std::map<GlobalShortcutSlot, Registration> resume();
    std::optional<GlobalShortcut> binding(GlobalShortcutSlot slot) const;
    bool isLive(GlobalShortcutSlot slot) const { return live_.contains(slot); }
    // The desktop's time of the last press, for the launcher's activation; 0 before one.
    quint32 lastPressTime() const { return lastPress_.time; }
    // The last press's activation token, once: the desktop accepts each token a single time.
    QString takeActivationToken() { return std::exchange(lastPress_.activationToken, QString()); }
    // A press of the slot, from the desktop's grab or from a later start of the program.
    void press(GlobalShortcutSlot slot, HotKeyPress press);
    // The current keyboard layout's character of the key; none without a desktop backend.
    std::optional<QString> keyName(quint32 keyCode) const;

private:
    Registration grab(const GlobalShortcut& shortcut, GlobalShortcutSlot slot);

    std::unique_ptr<HotKeyBackend> backend_;
    std::map<GlobalShortcutSlot, GlobalShortcut> bindings_;
    std::set<GlobalShortcutSlot> live_;
    HotKeyPress lastPress_;
};

} // namespace keldra
