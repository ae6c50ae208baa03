#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

struct CalendarWindowEvent;
struct MemoryCalendarSuggestion;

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
    // The suggested event; a suggestion has no end, so its snapshot ends at its start.
    static MemoryCalendarLinkTarget make(const MemoryCalendarSuggestion& suggestion);
};

// Written only; absent optionals are left out.
void to_json(json::Json& j, const MemoryCalendarLinkTarget::Snapshot& snapshot);
void to_json(json::Json& j, const MemoryCalendarLinkTarget& target);

} // namespace keldra
