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

void from_json(const json::Json& j, CalendarChoice& choice);
void from_json(const json::Json& j, CalendarAccountChoices& account);
void from_json(const json::Json& j, CalendarAccountsResponse& response);

} // namespace keldra
