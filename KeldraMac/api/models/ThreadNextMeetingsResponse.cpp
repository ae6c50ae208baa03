/*
 * Decodes the whole map in one step; a reply without "meetings" fails rather than giving an empty
 * map.
 */
#include "ThreadNextMeetingsResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ThreadNextMeetingsResponse& reply)
{
    reply.meetings = json::required<std::map<QString, ThreadNextMeeting>>(j, "meetings");
}

} // namespace keldra
