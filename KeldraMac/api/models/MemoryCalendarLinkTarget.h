#pragma once

#include <QString>

#include <optional>

namespace keldra {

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
};

} // namespace keldra
