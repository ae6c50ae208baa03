#pragma once

// The desktop's calendar store, Evolution Data Server, written to through libecal, which is opened
// with the first event written: linked, it and GLib's object and network libraries would load at
// every start for a rare action.

#include <QByteArray>

#include <memory>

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

// Whether the desktop runs the store here: libecal opens, the store's source registry has an owner
// on `bus`, and its calendar factory has one or is started by the bus on the first call. Blocking
// (up to three round trips to the bus): call it off the main thread.
bool reachable(const QDBusConnection& bus);

// Stops a write from any thread: each of its calls to the store then ends as soon as it can. Copies
// stop the same write.
class Cancellation {
public:
    Cancellation();
    void cancel() const;

private:
    friend Outcome addEvent(const QByteArray& calendar, const Cancellation& cancellation);
    // The write's GCancellable; none where libecal does not open.
    std::shared_ptr<void> cancellable_;
};

// Writes the one event of `calendar` (an iCalendar object with one VEVENT and the VTIMEZONEs its
// times name) into the store's default calendar, on this process's session bus. Blocking: call it
// off the main thread, where the store's calls wait on a main context of their own. A cancelled
// write answers unopened or notSaved; an event the store already took may stay.
Outcome addEvent(const QByteArray& calendar, const Cancellation& cancellation);

// Starts the desktop's calendar program, the default handler of iCalendar files; false when there
// is none or it could not be started.
bool openCalendarProgram();

} // namespace keldra::calendar_store
