/*
 * Builds the target of a calendar link from a calendar event or from a suggestion, and writes it
 * as JSON. Both builders fill the snapshot, from which MemoryCalendarEventInfo::make can show the
 * new link's title and times.
 */
#include "MemoryCalendarLinkTarget.h"

#include "CalendarWindowEvent.h"
#include "MemoryCalendarSuggestion.h"

#include "core/JsonCoder.h"

namespace keldra {

std::optional<MemoryCalendarLinkTarget> MemoryCalendarLinkTarget::make(const CalendarWindowEvent& event)
{
    // Must come before the dereferences below, as both members are optional.
    if (!event.providerId || !event.calendarId)
        return std::nullopt;
    // The braces fill members in declaration order, so the nullopt is the seriesId. An event
    // starting at 10:00 with no end gets 10:00 for both times.
    return MemoryCalendarLinkTarget{*event.providerId, *event.calendarId, event.id, std::nullopt,
                                    Snapshot{event.title, event.start, event.end.value_or(event.start), event.url}};
}

MemoryCalendarLinkTarget MemoryCalendarLinkTarget::make(const MemoryCalendarSuggestion& suggestion)
{
    // The start is passed twice on purpose, as scheduledStart and scheduledEnd.
    return MemoryCalendarLinkTarget{suggestion.providerId, suggestion.calendarId, suggestion.eventId,
                                    suggestion.seriesId,
                                    Snapshot{suggestion.title, suggestion.start, suggestion.start, std::nullopt}};
}

void to_json(json::Json& j, const MemoryCalendarLinkTarget::Snapshot& snapshot)
{
    j = json::Json::object();
    json::put(j, "title", snapshot.title);
    json::put(j, "scheduledStart", snapshot.scheduledStart);
    json::put(j, "scheduledEnd", snapshot.scheduledEnd);
    json::put(j, "url", snapshot.url);
}

void to_json(json::Json& j, const MemoryCalendarLinkTarget& target)
{
    j = json::Json::object();
    json::put(j, "providerId", target.providerId);
    json::put(j, "calendarId", target.calendarId);
    json::put(j, "eventId", target.eventId);
    json::put(j, "seriesId", target.seriesId);
    json::put(j, "snapshot", target.snapshot);
}

} // namespace keldra
