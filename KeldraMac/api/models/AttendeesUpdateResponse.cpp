/*
 * Reads the attendee list back; a reply without the key fails to decode.
 */
#include "AttendeesUpdateResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AttendeesUpdateResponse& response)
{
    response.attendees = json::required<std::vector<QString>>(j, "attendees");
}

} // namespace keldra
