#include "api/models/CalendarAccountChoices.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, CalendarChoice& choice)
{
    choice.calendarId = json::required<QString>(j, "calendarId");
    choice.name = json::required<QString>(j, "name");
    choice.color = json::optional<QString>(j, "color");
    choice.primary = json::required<bool>(j, "primary");
    choice.owned = json::required<bool>(j, "owned");
    choice.enabled = json::required<bool>(j, "enabled");
    choice.chosen = json::required<bool>(j, "chosen");
}

void from_json(const json::Json& j, CalendarAccountChoices& account)
{
    account.providerId = json::required<QString>(j, "providerId");
    account.email = json::optional<QString>(j, "email");
    account.calendars = json::required<std::vector<CalendarChoice>>(j, "calendars");
}

void from_json(const json::Json& j, CalendarAccountsResponse& response)
{
    response.accounts = json::required<std::vector<CalendarAccountChoices>>(j, "accounts");
}

} // namespace keldra
