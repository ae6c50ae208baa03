#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

// What the desktop tells of a hot key press.
struct HotKeyPress {
    // The X display's time of the press; 0 when the desktop gives none.
    quint32 time = 0;
    // Under Wayland, what lets the window the press summons take the focus; empty when none.
    QString activationToken;

    bool operator==(const HotKeyPress&) const = default;
};

// The desktop's system-wide key grabs. A combination is given as the keyboard's virtual key code
// (12 is Q, 40 is K) with the modifier bits 0x100 (Ctrl), 0x200 (Shift), 0x800 (Alt) and 0x1000
// (Super); the backend maps them onto the desktop's own keys. Main thread only.
class HotKeyBackend {
public:
    struct Grab {
        enum class Outcome { registered, refused, failed };

        Outcome outcome = Outcome::registered;
        // failed: the error code.
        int code = 0;

        bool operator==(const Grab&) const = default;
    };

    virtual ~HotKeyBackend() = default;

    // Grabs the combination under the id, replacing nothing: the caller releases first.
    virtual Grab grab(quint32 id, quint32 keyCode, quint32 modifiers) = 0;
    virtual void release(quint32 id) = 0;
    // The character the current keyboard layout gives the key, upper-cased; none without one.
    virtual std::optional<QString> keyName(quint32 keyCode) const = 0;

    // A press of a grabbed combination.
    std::function<void(quint32 id, const HotKeyPress& press)> pressed;
    // A grab that answered registered and that the desktop refused afterwards; it is released.
    std::function<void(quint32 id)> refusedLate;
    // What a desktop that asks the user shows for a grab.
    std::function<QString(quint32 id)> describe;
};

// The desktop's grabs: the X display's under X11, the desktop portal's under Wayland; none
// without either.
std::unique_ptr<HotKeyBackend> desktopHotKeys();

namespace hot_key_backend {

// The evdev code of a virtual key code; none for a key that has no evdev key.
std::optional<quint32> evdevCode(quint32 keyCode);
// The virtual key code of an evdev key (a key event's X keycode less 8).
std::optional<quint32> keyCodeForEvdev(quint32 evdev);

} // namespace hot_key_backend

} // namespace keldra
