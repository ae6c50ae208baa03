/*
 * Builds the JSON body of a stance request; one left at its defaults becomes just {"regenerate":
 * false}.
 */
#include "StanceRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const StanceRequest& request)
{
    j = json::Json::object();
    json::put(j, "actionId", request.actionId);
    json::put(j, "documentType", request.documentType);
    json::put(j, "regenerate", request.regenerate);
}

} // namespace keldra
