/*
 * Writes the attendee list as a JSON object with one key.
 */
#include "AttendeesUpdateRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const AttendeesUpdateRequest& request)
{
    j = json::Json::object();
    json::put(j, "attendees", request.attendees);
}

} // namespace keldra
