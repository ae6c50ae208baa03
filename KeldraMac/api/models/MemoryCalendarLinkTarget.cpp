#include "MemoryCalendarLinkTarget.h"

#include "CalendarWindowEvent.h"

namespace keldra {

std::optional<MemoryCalendarLinkTarget> MemoryCalendarLinkTarget::make(const CalendarWindowEvent& event)
{
    if (!event.providerId || !event.calendarId)
        return std::nullopt;
    return MemoryCalendarLinkTarget{*event.providerId, *event.calendarId, event.id, std::nullopt,
                                    Snapshot{event.title, event.start, event.end.value_or(event.start), event.url}};
}

} // namespace keldra
