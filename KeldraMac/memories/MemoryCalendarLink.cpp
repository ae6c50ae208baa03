/*
 * Reads a memory's calendar link from JSON that may be damaged. The text overload parses and
 * passes the result to the pointer overload, which looks up the link object and has two helpers
 * read the event and the suggestions. The helpers work independently, so an unusable event does
 * not cost the suggestions.
 */
#include "memories/MemoryCalendarLink.h"

#include "api/models/MeetingJSON.h"
#include "core/JsonCoder.h"

#include <algorithm>

namespace keldra {

namespace {

std::optional<MemoryCalendarEventInfo> storedLinkEvent(const json::Json& calendarLink)
{
    const json::Json* event = meeting_json::object(calendarLink, "event");
    if (!event)
        return std::nullopt;
    std::optional<QString> providerId = meeting_json::text(*event, "providerId");
    std::optional<QString> calendarId = meeting_json::text(*event, "calendarId");
    std::optional<QString> eventId = meeting_json::text(*event, "eventId");
    // All three ids are required; without one the whole event is dropped, while title, times and
    // url may each be missing.
    if (!providerId || !calendarId || !eventId)
        return std::nullopt;
    MemoryCalendarEventInfo info;
    info.providerId = std::move(*providerId);
    info.calendarId = std::move(*calendarId);
    info.eventId = std::move(*eventId);
    info.source = meeting_json::text(*event, "source").value_or(QStringLiteral("user"));
    // Declared outside the snapshot branch, so the list is assigned below with or without a
    // snapshot.
    std::vector<MemoryCalendarInvitee> invitees;
    if (const json::Json* snapshot = meeting_json::object(*event, "snapshot")) {
        info.title = meeting_json::text(*snapshot, "title");
        info.scheduledStart = meeting_json::text(*snapshot, "scheduledStart");
        info.scheduledEnd = meeting_json::text(*snapshot, "scheduledEnd");
        info.url = meeting_json::text(*snapshot, "url");
        const auto listed = snapshot->find("invitees");
        // One entry that is not an object discards the whole list: two objects and a number give
        // no invitees, not two.
        if (listed != snapshot->end() && listed->is_array()
            && std::all_of(listed->begin(), listed->end(), [](const json::Json& entry) { return entry.is_object(); }))
            for (const json::Json& entry : *listed)
                invitees.push_back(MemoryCalendarInvitee::fromDictionary(entry));
    }
    info.invitees = std::move(invitees);
    return info;
}

std::vector<MemoryCalendarSuggestion> storedLinkSuggestions(const json::Json& calendarLink)
{
    std::vector<MemoryCalendarSuggestion> suggestions;
    const auto listed = calendarLink.find("suggestions");
    if (listed == calendarLink.end() || !listed->is_array()
        || !std::all_of(listed->begin(), listed->end(), [](const json::Json& entry) { return entry.is_object(); }))
        return suggestions;
    // An object that fromDictionary() turns down is skipped singly and the others keep their
    // order; an entry that is no object has already emptied the list above.
    for (const json::Json& entry : *listed)
        if (std::optional<MemoryCalendarSuggestion> suggestion = MemoryCalendarSuggestion::fromDictionary(entry))
            suggestions.push_back(std::move(*suggestion));
    return suggestions;
}

} // namespace

MemoryCalendarLink memoryCalendarLink(const json::Json* meeting)
{
    const json::Json* calendarLink = meeting ? meeting_json::object(*meeting, "calendarLink") : nullptr;
    if (!calendarLink)
        return {};
    return {storedLinkEvent(*calendarLink), storedLinkSuggestions(*calendarLink)};
}

MemoryCalendarLink memoryCalendarLink(const std::optional<QString>& meetingJSON)
{
    if (!meetingJSON)
        return {};
    // An exception from parsing or reading becomes an empty link, so damaged stored text does not
    // reach the caller as an error.
    try {
        const json::Json meeting = json::parse(meetingJSON->toUtf8());
        return memoryCalendarLink(&meeting);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace keldra
