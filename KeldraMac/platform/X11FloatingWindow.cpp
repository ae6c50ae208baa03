/*
 * Speaks to the X server over the connection Qt already holds, to look for a compositing manager
 * and to ask the window manager for a floating, focused window. Window requests are client
 * messages sent to the root window, so the window manager decides what becomes of them and no
 * answer is read. Without an X11 connection both public functions return early.
 */
#include "platform/X11FloatingWindow.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace keldra::x11_floating {

namespace {

xcb_connection_t* connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's reply, a round trip for each name. An unknown name is created; a failed
// request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

xcb_window_t root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A message to the window manager about the window, as the window-manager hints describe.
void tellWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::initializer_list<quint32> data)
{
    // Zeroed, so values not given are sent as 0. The message has room for five 32-bit values,
    // which bounds the list.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (quint32 value : data)
        event.data.data32[i++] = value;
    // The window manager listens on the root window with these substructure masks; that is how the
    // message reaches it.
    xcb_send_event(c, 0, root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

bool hasCompositor()
{
    xcb_connection_t* c = connection();
    if (!c)
        return true;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0")), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void floatAndActivate(quintptr window, quint32 time)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window);
    constexpr quint32 add = 1;
    // Source 1: an application asks, with the user's press as its time.
    constexpr quint32 fromApplication = 1;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    // One _NET_WM_STATE message carries at most two states, so the four states take two messages.
    tellWindowManager(c, id, state, {add, atom(c, "_NET_WM_STATE_ABOVE"), atom(c, "_NET_WM_STATE_STICKY"), fromApplication});
    tellWindowManager(c, id, state,
                      {add, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER"), fromApplication});
    // 0xFFFFFFFF stands for all desktops in the window-manager hints.
    tellWindowManager(c, id, atom(c, "_NET_WM_DESKTOP"), {0xFFFFFFFFu, fromApplication});
    tellWindowManager(c, id, atom(c, "_NET_ACTIVE_WINDOW"), {fromApplication, time ? time : quint32(XCB_CURRENT_TIME), 0});
    // xcb buffers requests; without the flush the messages could wait for some later call.
    xcb_flush(c);
}

} // namespace keldra::x11_floating
