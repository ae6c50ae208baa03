#pragma once

#include "providers/DeviceCalendarWriting.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace keldra {

// The desktop calendar writer: the event becomes one iCalendar file that the desktop hands to the
// user's calendar application (xdg-open), which asks whether to add it. There is no calendar
// permission to be refused here, so the writer never answers denied.
class EventKitCalendarWriter : public DeviceCalendarWriting {
public:
    // Gives a written event file to the desktop; false when nothing could take it.
    using OpenFile = std::function<bool(const QString& path)>;

    static constexpr char noCalendarMessage[] = "There is no calendar to add this to. Set a default calendar in Settings.";
    static constexpr char saveFailedMessage[] = "It could not be added to your calendar. Try again.";

    // The desktop's handler of the file, through QDesktopServices (xdg-open, no shell).
    static OpenFile desktopOpener();

    // Files are written into `directory` (the user's runtime folder when empty), readable by the
    // user only.
    explicit EventKitCalendarWriter(OpenFile open = desktopOpener(), QString directory = {});

    QCoro::Task<DeviceCalendarWriteResult> add(DeviceCalendarEvent event) override;

    // The event as an iCalendar object with one VEVENT: the times in the event's zone (with its
    // VTIMEZONE) or, for a zone the calendar library does not know, in UTC. Nobody is invited:
    // the people stay in the description. None when a date falls outside the years 1 to 9999.
    static std::optional<QByteArray> calendarText(const DeviceCalendarEvent& event);

private:
    OpenFile open_;
    QString directory_;
};

} // namespace keldra
