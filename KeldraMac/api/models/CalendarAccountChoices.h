#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One calendar of a connected account, and whether the backend reads it.
struct CalendarChoice {
    QString calendarId;
    QString name;
    std::optional<QString> color;
    bool primary = false;
    bool owned = false;
    bool enabled = false;
    // The user set `enabled` explicitly.
    bool chosen = false;

    // The colour as 0xRRGGBB: "#" and six hexadecimal digits, a leading sign among them taken as
    // the number's sign; none for anything else.
    std::optional<int> colorValue() const;

    bool operator==(const CalendarChoice&) const = default;
};

// One connected calendar account with its calendars in the backend's order.
struct CalendarAccountChoices {
    QString providerId;
    std::optional<QString> email;
    std::vector<CalendarChoice> calendars;

    bool operator==(const CalendarAccountChoices&) const = default;
};

struct CalendarAccountsResponse {
    std::vector<CalendarAccountChoices> accounts;
};

// The answer to a request to link past recordings to their events.
struct CalendarBackfillResponse {
    qint64 queued = 0;
    std::optional<qint64> days;
    std::optional<bool> running;

    bool operator==(const CalendarBackfillResponse&) const = default;
};

// The calendar choice a PATCH of the calendars sends.
struct CalendarChoiceChange {
    QString providerId;
    QString calendarId;
    bool enabled = false;
    QString name;
};

void from_json(const json::Json& j, CalendarChoice& choice);
void from_json(const json::Json& j, CalendarAccountChoices& account);
void from_json(const json::Json& j, CalendarAccountsResponse& response);
void from_json(const json::Json& j, CalendarBackfillResponse& response);
void to_json(json::Json& j, const CalendarChoiceChange& change);

} // namespace keldra
