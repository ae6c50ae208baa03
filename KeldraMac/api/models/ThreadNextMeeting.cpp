/*
 * Reads one meeting strictly: six texts must be present, while "end" and "url" may be left out.
 */
#include "ThreadNextMeeting.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ThreadNextMeeting& meeting)
{
    // Members are assigned in order, so a failure partway leaves the earlier ones already
    // overwritten.
    meeting.seriesId = json::required<QString>(j, "seriesId");
    meeting.eventId = json::required<QString>(j, "eventId");
    meeting.providerId = json::required<QString>(j, "providerId");
    meeting.calendarId = json::required<QString>(j, "calendarId");
    meeting.title = json::required<QString>(j, "title");
    meeting.start = json::required<QString>(j, "start");
    meeting.end = json::optional<QString>(j, "end");
    meeting.url = json::optional<QString>(j, "url");
}

} // namespace keldra
