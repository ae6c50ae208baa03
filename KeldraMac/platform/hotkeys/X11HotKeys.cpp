/*
 * Takes global shortcuts as passive key grabs on the X root window and reports their presses. A
 * grab turns the key code and modifiers into X's own, asks for the key under four lock states and
 * is kept only if all four succeed. A socket notifier wakes the reader, which compares a press,
 * its lock bits removed, with the stored grabs. Key names come from a keyboard map read once when
 * the connection is made.
 */
#include "platform/hotkeys/X11HotKeys.h"

#include "platform/FunctionTable.h"
#include "platform/OpenedLibrary.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace keldra {

namespace {

// X's keycodes are evdev's moved up by 8.
constexpr quint32 evdevToX = 8;
constexpr quint8 badAccess = 10;
// grab varies these bits and readEvents strips them from a press; both must use the same set, or a
// grabbed press would find no match.
constexpr quint16 lockMasks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

// Translates bit by bit and ignores unknown bits: 0x900 becomes Control and Mod1, 0x0C.
quint16 xModifiers(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & 0x100)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 0x200)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 0x800)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & 0x1000)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// The combination with Caps Lock and Num Lock in each of their four states.
std::array<quint16, 4> lockVariants(quint16 mask)
{
    // Control alone, 0x04, gives 0x04, 0x06, 0x14 and 0x16.
    return {mask, static_cast<quint16>(mask | XCB_MOD_MASK_LOCK), static_cast<quint16>(mask | XCB_MOD_MASK_2),
            static_cast<quint16>(mask | lockMasks)};
}

// The one list makes both the table's fields and the names to look up, so a new function is added
// here alone.
#define KELDRA_XKB_X11_FUNCTIONS(X) \
    X(xkb_x11_get_core_keyboard_device_id) \
    X(xkb_x11_keymap_new_from_device) \
    X(xkb_x11_setup_xkb_extension)

struct XkbX11 {
    KELDRA_XKB_X11_FUNCTIONS(KELDRA_FUNCTION_POINTER)
};

std::optional<XkbX11> openedXkbX11()
{
    return openFunctions<XkbX11>(KELDRA_LIBXKBCOMMON_X11_SONAME, KELDRA_TAKE_FUNCTIONS(KELDRA_XKB_X11_FUNCTIONS));
}

// The keyboard map of the display's core keyboard; none where the library or the X server's
// keyboard extension is missing, and keys then go without names.
xkb_keymap* coreKeymap(xkb_context* context, xcb_connection_t* connection)
{
    const XkbX11* xkb = openedOnce<XkbX11, openedXkbX11>();
    // The extension has to be set up on this connection before the device and keymap calls below
    // can work.
    if (!context || !xkb
        || !xkb->xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                             XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const int32_t device = xkb->xkb_x11_get_core_keyboard_device_id(connection);
    return device >= 0 ? xkb->xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS)
                       : nullptr;
}

} // namespace

std::unique_ptr<X11HotKeys> X11HotKeys::connect(const QByteArray& display)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    // xcb_connect returns an object even on failure, and that object too has to be released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the screen the display name selects: ":0.1" sets screenNumber to 1, one step on.
    // rem is 0 if there is no such screen.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // The new object owns the connection from here and closes it in its destructor.
    return std::unique_ptr<X11HotKeys>(new X11HotKeys(connection, screens.data->root));
}

X11HotKeys::X11HotKeys(xcb_connection_t* connection, quint32 root) : connection_(connection), root_(root)
{
    xkbContext_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    keymap_ = coreKeymap(xkbContext_, connection_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    // The notifier is also the context of its own connection, so destroying it ends the calls into
    // this object.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
}

X11HotKeys::~X11HotKeys()
{
    // The notifier goes first because it watches the descriptor that xcb_disconnect closes.
    // Disconnecting also ends the grabs still held on the server.
    notifier_.reset();
    if (keymap_)
        xkb_keymap_unref(keymap_);
    if (xkbContext_)
        xkb_context_unref(xkbContext_);
    xcb_disconnect(connection_);
}

HotKeyBackend::Grab X11HotKeys::grab(quint32 id, quint32 keyCode, quint32 modifiers)
{
    const std::optional<quint32> evdev = hot_key_backend::evdevCode(keyCode);
    if (!evdev)
        return {Grab::Outcome::failed, -50};
    // The evdev code 37 becomes the X keycode 45.
    const Grabbed grabbed{static_cast<quint8>(*evdev + evdevToX), xModifiers(modifiers)};
    // All four requests are sent before the first is checked, so they share a round trip instead
    // of waiting one by one.
    std::vector<xcb_void_cookie_t> cookies;
    for (quint16 mask : lockVariants(grabbed.mask))
        cookies.push_back(xcb_grab_key_checked(connection_, 1, root_, mask, grabbed.keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    std::optional<Grab> refusal;
    // Every cookie is checked and every error freed, even after a refusal, but the first error
    // decides the outcome. Errors other than BadAccess are passed on negated: code 2 becomes -2.
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            if (!refusal)
                refusal = error->error_code == badAccess ? Grab{Grab::Outcome::refused, 0}
                                                         : Grab{Grab::Outcome::failed, -error->error_code};
            std::free(error);
        }
    }
    if (refusal) {
        // Some lock variants may have been taken: none of them stays.
        ungrab(grabbed);
        return *refusal;
    }
    grabs_[id] = grabbed;
    return {};
}

void X11HotKeys::release(quint32 id)
{
    const auto found = grabs_.find(id);
    if (found == grabs_.end())
        return;
    ungrab(found->second);
    grabs_.erase(found);
}

void X11HotKeys::ungrab(const Grabbed& grabbed)
{
    for (quint16 mask : lockVariants(grabbed.mask))
        xcb_ungrab_key(connection_, grabbed.keycode, root_, mask);
    // Ungrab requests wait in xcb's buffer, and without the flush the keys could stay taken until
    // something else is sent.
    xcb_flush(connection_);
}

std::optional<QString> X11HotKeys::keyName(quint32 keyCode) const
{
    const std::optional<quint32> evdev = hot_key_backend::evdevCode(keyCode);
    if (!keymap_ || !evdev)
        return std::nullopt;
    const xkb_keysym_t* symbols = nullptr;
    // Asks for the first layout's unshifted level; a key with no symbol there has no name.
    if (xkb_keymap_key_get_syms_by_level(keymap_, *evdev + evdevToX, 0, 0, &symbols) < 1)
        return std::nullopt;
    const uint32_t character = xkb_keysym_to_utf32(symbols[0]);
    // An arrow key has no character and gives 0, Return and Escape give control characters, and
    // 0x7F is Delete: none can be shown as text. A key giving "k" is named "K".
    if (character == 0 || character < 0x20 || character == 0x7F)
        return std::nullopt;
    const char32_t scalar = character;
    return QString::fromUcs4(&scalar, 1).toUpper();
}

void X11HotKeys::readEvents()
{
    // One read of the socket can bring in several events, and the notifier sees only the socket,
    // so the queue is emptied here.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Removes the lock bits and everything above the eight modifier bits, such as mouse
            // buttons: 0x116 becomes 0x04, plain Control.
            const quint16 mask = press->state & ~lockMasks & 0xFF;
            for (const auto& [id, grabbed] : grabs_) {
                if (grabbed.keycode == press->detail && grabbed.mask == mask && pressed) {
                    pressed(id, HotKeyPress{press->time, {}});
                    // The callback may grab or release and so change grabs_; leaving at once keeps
                    // the loop from using an iterator that is no longer valid.
                    break;
                }
            }
        }
        std::free(event);
    }
}

} // namespace keldra
