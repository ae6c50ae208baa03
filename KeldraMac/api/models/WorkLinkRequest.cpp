/*
 * Builds the link call's body, nesting the device and the report through their own to_json
 * overloads beside the flat text members.
 */
#include "WorkLinkRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const WorkLinkRequest& request)
{
    j = json::Json::object();
    to_json(j["device"], request.device);
    to_json(j["item"], request.item);
    json::put(j, "threadId", request.threadId);
    json::put(j, "origin", request.origin);
    json::put(j, "host", request.host);
    json::put(j, "authorization", request.authorization);
}

} // namespace keldra
