/*
 * Reads a suggested calendar event by two routes and writes it back as JSON. from_json is strict,
 * while fromDictionary takes stored meeting JSON and answers with nothing when a needed text is
 * missing. Both use the same keys and need the same four members.
 */
#include "MemoryCalendarSuggestion.h"

#include "MeetingJSON.h"

#include "core/JsonCoder.h"

namespace keldra {

std::optional<MemoryCalendarSuggestion> MemoryCalendarSuggestion::fromDictionary(const json::Json& dictionary)
{
    std::optional<QString> providerId = meeting_json::text(dictionary, "providerId");
    std::optional<QString> calendarId = meeting_json::text(dictionary, "calendarId");
    std::optional<QString> eventId = meeting_json::text(dictionary, "eventId");
    std::optional<QString> start = meeting_json::text(dictionary, "start");
    // An empty string passes, since only a missing or non-text member counts as absent. A number
    // under "start" therefore drops the suggestion, while a number under "title" only leaves the
    // title unset.
    if (!providerId || !calendarId || !eventId || !start)
        return std::nullopt;
    // The values are moved out only after the check above has shown all four to be present. Their
    // order must follow the member order in the struct.
    return MemoryCalendarSuggestion{std::move(*providerId), std::move(*calendarId), std::move(*eventId),
                                    meeting_json::text(dictionary, "seriesId"), meeting_json::text(dictionary, "title"),
                                    std::move(*start)};
}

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
