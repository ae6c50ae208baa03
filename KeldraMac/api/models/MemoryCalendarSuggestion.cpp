#include "MemoryCalendarSuggestion.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemoryCalendarSuggestion& suggestion)
{
    suggestion.providerId = json::required<QString>(j, "providerId");
    suggestion.calendarId = json::required<QString>(j, "calendarId");
    suggestion.eventId = json::required<QString>(j, "eventId");
    suggestion.seriesId = json::optional<QString>(j, "seriesId");
    suggestion.title = json::optional<QString>(j, "title");
    suggestion.start = json::required<QString>(j, "start");
}

void to_json(json::Json& j, const MemoryCalendarSuggestion& suggestion)
{
    j = json::Json::object();
    json::put(j, "providerId", suggestion.providerId);
    json::put(j, "calendarId", suggestion.calendarId);
    json::put(j, "eventId", suggestion.eventId);
    json::put(j, "seriesId", suggestion.seriesId);
    json::put(j, "title", suggestion.title);
    json::put(j, "start", suggestion.start);
}

} // namespace keldra
