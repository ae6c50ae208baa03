#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

struct MemoryCalendarLinkTarget;

// One invitee of a linked calendar event.
struct MemoryCalendarInvitee {
    std::optional<QString> name;
    std::optional<QString> email;
    // The invitee's answer as the provider states it.
    std::optional<QString> rsvp;
    // The signed-in user's own entry.
    bool isSelf = false;

    bool operator==(const MemoryCalendarInvitee&) const = default;

    // An invitee object of a memory's stored meeting JSON: texts only where they are texts, the flag
    // under "self" only where it is a Boolean. Never fails.
    static MemoryCalendarInvitee fromDictionary(const json::Json& dictionary);
};

void from_json(const json::Json& j, MemoryCalendarInvitee& invitee);
void to_json(json::Json& j, const MemoryCalendarInvitee& invitee);

// The calendar event a memory is linked to. Strict: a missing required key or any mistyped value
// fails it.
struct MemoryCalendarEventInfo {
    QString providerId;
    QString calendarId;
    QString eventId;
    // How the link was made: "auto" or "user".
    QString source;
    std::optional<QString> title;
    std::optional<QString> scheduledStart;
    std::optional<QString> scheduledEnd;
    std::optional<QString> url;
    std::optional<std::vector<MemoryCalendarInvitee>> invitees;

    bool operator==(const MemoryCalendarEventInfo&) const = default;

    // What a just-made link shows until the memory is read again: chosen by the user, the
    // snapshot's title, times and address, no invitees.
    static MemoryCalendarEventInfo make(const MemoryCalendarLinkTarget& linkedTarget);
};

void from_json(const json::Json& j, MemoryCalendarEventInfo& event);
void to_json(json::Json& j, const MemoryCalendarEventInfo& event);

} // namespace keldra
