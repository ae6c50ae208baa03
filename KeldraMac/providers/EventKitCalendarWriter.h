#pragma once

#include "providers/DeviceCalendarWriting.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace keldra {

// The desktop calendar writer. Where the desktop runs a calendar store (platform/CalendarStore) the
// event is written into its default calendar, off the main thread. Elsewhere it becomes one
// iCalendar file that the desktop hands to the user's calendar program (xdg-open), which asks
// whether to add it: that answers handedOver, never saved.
class EventKitCalendarWriter : public DeviceCalendarWriting {
public:
    // Gives a written event file to the desktop; false when nothing could take it.
    using OpenFile = std::function<bool(const QString& path)>;

    static QString noCalendarMessage();
    static QString saveFailedMessage();
    static QString accessFailedMessage();

    // The desktop's handler of the file, through QDesktopServices (xdg-open, no shell).
    static OpenFile desktopOpener();

    // How long the store has to take an event before the write is given up as failed.
    static constexpr std::chrono::milliseconds defaultStoreDeadline{10000};

    // Files are written into `directory` (the user's runtime folder when empty), readable by the
    // user only. The store is looked for on `storeBus`; it is written to on the session bus.
    explicit EventKitCalendarWriter(OpenFile open = desktopOpener(), QString directory = {},
                                    QDBusConnection storeBus = QDBusConnection::sessionBus(),
                                    std::chrono::milliseconds storeDeadline = defaultStoreDeadline);

    QCoro::Task<DeviceCalendarWriteResult> add(DeviceCalendarEvent event) override;

    // The event as an iCalendar object with one VEVENT: the times in the event's zone (with its
    // VTIMEZONE) or, for a zone the calendar library does not know, in UTC. Nobody is invited:
    // the people stay in the description. None when a date falls outside the years 1 to 9999.
    static std::optional<QByteArray> calendarText(const DeviceCalendarEvent& event);

private:
    // The store's answer to writing `text`; none where no store runs.
    QCoro::Task<std::optional<DeviceCalendarWriteResult>> fromStore(const QByteArray& text) const;

    // The event's file, given to the desktop's calendar program.
    DeviceCalendarWriteResult handOver(const QByteArray& text) const;

    OpenFile open_;
    QString directory_;
    QDBusConnection storeBus_;
    std::chrono::milliseconds storeDeadline_;
};

} // namespace keldra
