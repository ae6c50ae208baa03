#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The next calendar meeting of one thread, as the backend reports it.
struct ThreadNextMeeting {
    QString seriesId;
    QString eventId;
    QString providerId;
    QString calendarId;
    QString title;
    // Start date-time as the server writes it.
    QString start;
    std::optional<QString> end;
    std::optional<QString> url;

    bool operator==(const ThreadNextMeeting&) const = default;
};

} // namespace keldra
