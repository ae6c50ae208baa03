/*
 * Reads and writes the calendar event linked to a memory, with its invitees, and builds the event
 * shown for a link just made. Invitees come in by two routes: a strict from_json with the flag
 * under "isSelf", and a lenient fromDictionary for stored meeting JSON with the flag under "self".
 */
#include "MemoryCalendarEventInfo.h"

#include "MeetingJSON.h"
#include "MemoryCalendarLinkTarget.h"

#include "core/JsonCoder.h"

namespace keldra {

MemoryCalendarInvitee MemoryCalendarInvitee::fromDictionary(const json::Json& dictionary)
{
    const auto flag = dictionary.find("self");
    // The flag is read only after the key is found and holds a Boolean. So
    // {"name":"Ann","self":"true"} gives the name Ann with isSelf false, because "true" is a
    // string there.
    return {meeting_json::text(dictionary, "name"), meeting_json::text(dictionary, "email"),
            meeting_json::text(dictionary, "rsvp"), flag != dictionary.end() && flag->is_boolean() && flag->get<bool>()};
}

void from_json(const json::Json& j, MemoryCalendarInvitee& invitee)
{
    invitee.name = json::optional<QString>(j, "name");
    invitee.email = json::optional<QString>(j, "email");
    invitee.rsvp = json::optional<QString>(j, "rsvp");
    // Required here, unlike in fromDictionary: one invitee without the flag fails the whole event
    // being read.
    invitee.isSelf = json::required<bool>(j, "isSelf");
}

void to_json(json::Json& j, const MemoryCalendarInvitee& invitee)
{
    j = json::Json::object();
    json::put(j, "name", invitee.name);
    json::put(j, "email", invitee.email);
    json::put(j, "rsvp", invitee.rsvp);
    json::put(j, "isSelf", invitee.isSelf);
}

void from_json(const json::Json& j, MemoryCalendarEventInfo& event)
{
    event.providerId = json::required<QString>(j, "providerId");
    event.calendarId = json::required<QString>(j, "calendarId");
    event.eventId = json::required<QString>(j, "eventId");
    event.source = json::required<QString>(j, "source");
    event.title = json::optional<QString>(j, "title");
    event.scheduledStart = json::optional<QString>(j, "scheduledStart");
    event.scheduledEnd = json::optional<QString>(j, "scheduledEnd");
    event.url = json::optional<QString>(j, "url");
    // A missing list stays unset, which operator== tells apart from an empty one.
    event.invitees = json::optional<std::vector<MemoryCalendarInvitee>>(j, "invitees");
}

MemoryCalendarEventInfo MemoryCalendarEventInfo::make(const MemoryCalendarLinkTarget& linkedTarget)
{
    MemoryCalendarEventInfo event;
    event.providerId = linkedTarget.providerId;
    event.calendarId = linkedTarget.calendarId;
    event.eventId = linkedTarget.eventId;
    event.source = QStringLiteral("user");
    // Without a snapshot the event still carries its ids and source, with title, times and address
    // unset. The target's seriesId has no counterpart here and is not carried over.
    if (const auto& snapshot = linkedTarget.snapshot) {
        event.title = snapshot->title;
        event.scheduledStart = snapshot->scheduledStart;
        event.scheduledEnd = snapshot->scheduledEnd;
        event.url = snapshot->url;
    }
    return event;
}

// Uses the same keys as the reader above, so the two must change together.
void to_json(json::Json& j, const MemoryCalendarEventInfo& event)
{
    j = json::Json::object();
    json::put(j, "providerId", event.providerId);
    json::put(j, "calendarId", event.calendarId);
    json::put(j, "eventId", event.eventId);
    json::put(j, "source", event.source);
    json::put(j, "title", event.title);
    json::put(j, "scheduledStart", event.scheduledStart);
    json::put(j, "scheduledEnd", event.scheduledEnd);
    json::put(j, "url", event.url);
    json::put(j, "invitees", event.invitees);
}

} // namespace keldra
