#pragma once

#include "api/models/MemoryCalendarEventInfo.h"
#include "api/models/MemoryCalendarSuggestion.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The calendar link a memory's stored meeting JSON holds under "calendarLink": the linked event,
// if any, and the backend's suggestions in their order.
struct MemoryCalendarLink {
    std::optional<MemoryCalendarEventInfo> event;
    std::vector<MemoryCalendarSuggestion> suggestions;

    bool operator==(const MemoryCalendarLink&) const = default;
};

// Reads the link out of the meeting JSON object; malformed members count as absent, so this never
// fails. An event read here always has an invitee list, possibly empty.
MemoryCalendarLink memoryCalendarLink(const json::Json* meeting);
// The same from the meeting text as stored; text that is not a JSON object gives no link.
MemoryCalendarLink memoryCalendarLink(const std::optional<QString>& meetingJSON);

} // namespace keldra
