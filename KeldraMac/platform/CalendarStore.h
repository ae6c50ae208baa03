#pragma once

// The desktop's calendar store, Evolution Data Server, written to through libecal, which is opened
// with the first event written: linked, it and GLib's object and network libraries would load at
// every start for a rare action.

#include <QByteArray>

class QDBusConnection;

namespace keldra::calendar_store {

// How writing an event into the store's default calendar ended.
enum class Outcome {
    saved,
    // The default calendar is read-only, or refused the write or the connection as not permitted.
    refused,
    // There is no default calendar, or it is switched off.
    noCalendar,
    // The store, or its default calendar, could not be opened.
    unopened,
    // The calendar was opened but did not take the event.
    notSaved,
};

// Whether the store can be written to here: libecal opens, and the store's source registry and
// calendar factory each have an owner on `bus` or are started by it on the first call. Blocking (up
// to three round trips to the bus): call it off the main thread.
bool reachable(const QDBusConnection& bus);

// Writes the one event of `calendar` (an iCalendar object with one VEVENT and the VTIMEZONEs its
// times name) into the store's default calendar, on this process's session bus. Blocking: call it
// off the main thread, where the store's calls wait on a main context of their own.
Outcome addEvent(const QByteArray& calendar);

} // namespace keldra::calendar_store
