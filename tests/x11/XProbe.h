#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace keldra::test {

// A second client on the test's display that reads what the window manager and the program left on
// the windows, and hears the requests the program sends to the window manager.
class XProbe {
public:
    XProbe() : connection_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Messages to the window manager are sent to the root with this mask.
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        clock_ = xcb_generate_id(connection_);
        const quint32 clockMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, 0, clock_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &clockMask);
        xcb_flush(connection_);
    }
    ~XProbe() { xcb_disconnect(connection_); }
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    xcb_atom_t atom(const char* name) const
    {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // The 32-bit values of a window's property; empty when it has none.
    std::vector<quint32> property(xcb_window_t window, const char* name) const
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::vector<quint32> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // The names of a window's _NET_WM_STATE.
    QList<QByteArray> states(xcb_window_t window) const
    {
        QList<QByteArray> names;
        for (quint32 state : property(window, "_NET_WM_STATE")) {
            auto* reply = xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, state), nullptr);
            if (reply)
                names.append(QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)));
            std::free(reply);
        }
        return names;
    }

    // Whether the window manager names the atom in _NET_SUPPORTED.
    bool supports(const char* name) const
    {
        const std::vector<quint32> supported = property(root_, "_NET_SUPPORTED");
        return std::find(supported.begin(), supported.end(), atom(name)) != supported.end();
    }

    std::optional<xcb_window_t> activeWindow() const
    {
        const std::vector<quint32> active = property(root_, "_NET_ACTIVE_WINDOW");
        return active.empty() ? std::nullopt : std::optional<xcb_window_t>(active.front());
    }

    bool isMapped(xcb_window_t window) const
    {
        auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return mapped;
    }

    // The window's depth and its frame in root coordinates, wherever the window manager put it.
    struct Placement {
        int depth = 0;
        QRect frame;
    };
    Placement placement(xcb_window_t window) const
    {
        Placement found;
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        if (geometry && origin)
            found = {geometry->depth, QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)};
        std::free(geometry);
        std::free(origin);
        return found;
    }

    // The window's bounding shape, in its own coordinates; none while it is unshaped.
    std::optional<QRect> boundingShape(xcb_window_t window) const
    {
        auto* reply = xcb_shape_query_extents_reply(connection_, xcb_shape_query_extents(connection_, window), nullptr);
        std::optional<QRect> shape;
        if (reply && reply->bounding_shaped)
            shape = QRect(reply->bounding_shape_extents_x, reply->bounding_shape_extents_y,
                          reply->bounding_shape_extents_width, reply->bounding_shape_extents_height);
        std::free(reply);
        return shape;
    }

    bool hasCompositor() const
    {
        auto* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, atom("_NET_WM_CM_S0")), nullptr);
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return owned;
    }

    // The server's time now, as a press would carry it: the time of a property change of our own.
    quint32 serverTime()
    {
        const xcb_atom_t name = atom("KELDRA_TEST_CLOCK");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, clock_, name, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool clock = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                               reinterpret_cast<xcb_property_notify_event_t*>(event)->window == clock_;
            const quint32 time = clock ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            keep(event);
            if (clock)
                return time;
        }
        return 0;
    }

    // The times of the activation requests for the window heard so far.
    std::vector<quint32> activationTimes(xcb_window_t window)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            keep(event);
        std::vector<quint32> times;
        const xcb_atom_t activate = atom("_NET_ACTIVE_WINDOW");
        for (const xcb_client_message_event_t& message : messages_) {
            if (message.window == window && message.type == activate)
                times.push_back(message.data.data32[1]);
        }
        return times;
    }

    // Asks the window manager to activate the window as a pager would (source 2: the user chose it).
    void activate(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;
        event.data.data32[1] = serverTime();
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

    void movePointer(QPoint to)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, qint16(to.x()), qint16(to.y()), 0);
        xcb_flush(connection_);
    }

    // A left click at the point of the root, as the pointer would make it.
    void click(QPoint at)
    {
        movePointer(at);
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

private:
    void keep(xcb_generic_event_t* event)
    {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
            messages_.push_back(*reinterpret_cast<xcb_client_message_event_t*>(event));
        std::free(event);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_window_t clock_ = 0;
    std::vector<xcb_client_message_event_t> messages_;
};

} // namespace keldra::test
