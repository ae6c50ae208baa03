#pragma once

#include <QString>

#include <optional>

namespace keldra {

struct CalendarWindowEvent;

// The calendar event a memory is to be linked to.
struct MemoryCalendarLinkTarget {
    struct Snapshot {
        std::optional<QString> title;
        QString scheduledStart;
        QString scheduledEnd;
        std::optional<QString> url;

        bool operator==(const Snapshot&) const = default;
    };

    QString providerId;
    QString calendarId;
    QString eventId;
    std::optional<QString> seriesId;
    std::optional<Snapshot> snapshot;

    bool operator==(const MemoryCalendarLinkTarget&) const = default;

    // The event's provider, calendar and id with a snapshot of its title, times and address (an
    // event without an end ends at its start); none without a provider or calendar.
    static std::optional<MemoryCalendarLinkTarget> make(const CalendarWindowEvent& event);
};

} // namespace keldra
