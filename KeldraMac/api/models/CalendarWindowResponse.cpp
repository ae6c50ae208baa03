/*
 * Decodes the calendar window from the reply down to events and invitees, each level using the
 * decoder of the next. A single event without a required member therefore loses the whole window,
 * while optional members may be absent.
 */
#include "CalendarWindowResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, CalendarWindowInvitee& invitee)
{
    invitee.name = json::optional<QString>(j, "name");
    invitee.email = json::optional<QString>(j, "email");
    invitee.rsvp = json::optional<QString>(j, "rsvp");
    invitee.isSelf = json::optional<bool>(j, "self");
}

void from_json(const json::Json& j, CalendarWindowEvent& event)
{
    event.id = json::required<QString>(j, "id");
    event.providerId = json::optional<QString>(j, "providerId");
    event.calendarId = json::optional<QString>(j, "calendarId");
    event.title = json::required<QString>(j, "title");
    // Kept as the server's text: no date is parsed here, so a malformed time still decodes and
    // shows up only where it is used.
    event.start = json::required<QString>(j, "start");
    event.end = json::optional<QString>(j, "end");
    event.isAllDay = json::required<bool>(j, "isAllDay");
    event.url = json::optional<QString>(j, "url");
    event.memoryId = json::optional<QString>(j, "memoryId");
    event.invitees = json::optional<std::vector<CalendarWindowInvitee>>(j, "invitees");
}

void from_json(const json::Json& j, CalendarWindowResponse& response)
{
    response.events = json::required<std::vector<CalendarWindowEvent>>(j, "events");
}

} // namespace keldra
