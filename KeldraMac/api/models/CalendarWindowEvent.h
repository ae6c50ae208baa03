#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One person invited to an event of the backend's calendar window.
struct CalendarWindowInvitee {
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> rsvp;
    std::optional<bool> isSelf;

    bool operator==(const CalendarWindowInvitee&) const = default;
};

// One event of the backend's calendar window; times as the server writes them.
struct CalendarWindowEvent {
    QString id;
    std::optional<QString> providerId;
    std::optional<QString> calendarId;
    QString title;
    QString start;
    std::optional<QString> end;
    bool isAllDay = false;
    std::optional<QString> url;
    std::optional<QString> memoryId;
    std::optional<std::vector<CalendarWindowInvitee>> invitees;

    bool operator==(const CalendarWindowEvent&) const = default;
};

} // namespace keldra
