/*
 * Writes the request for one page of email search as a JSON object. The fields go out as given, so
 * pairing the mode with its query text is the caller's part.
 */
#include "api/models/EmailSearchRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const EmailSearchRequest& request)
{
    j = json::Json::object();
    json::put(j, "mode", request.mode);
    json::put(j, "accountIds", request.accountIds);
    json::put(j, "gmailQuery", request.gmailQuery);
    json::put(j, "semanticText", request.semanticText);
    json::put(j, "originalQuestion", request.originalQuestion);
    json::put(j, "limit", request.limit);
    json::put(j, "cursor", request.cursor);
}

} // namespace keldra
