#pragma once

#include "platform/hotkeys/HotKeyBackend.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <vector>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
class QSocketNotifier;

namespace keldra {

// Grabs on the X display's root window over a connection of its own, once for each combination of
// Caps Lock and Num Lock, so that a lock key does not stop a shortcut. A grab another program holds
// answers refused (BadAccess). Presses arrive through the connection's socket on the main thread.
class X11HotKeys final : public HotKeyBackend {
public:
    // None when the display (the DISPLAY variable's, or the one named) cannot be reached.
    static std::unique_ptr<X11HotKeys> connect(const QByteArray& display = {});
    ~X11HotKeys() override;

    Grab grab(quint32 id, quint32 keyCode, quint32 modifiers) override;
    void release(quint32 id) override;
    std::optional<QString> keyName(quint32 keyCode) const override;

private:
    struct Grabbed {
        quint8 keycode = 0;
        quint16 mask = 0;
    };

    X11HotKeys(xcb_connection_t* connection, quint32 root);
    void readEvents();
    void ungrab(const Grabbed& grabbed);

    xcb_connection_t* connection_;
    quint32 root_;
    xkb_context* xkbContext_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<quint32, Grabbed> grabs_;
};

} // namespace keldra
