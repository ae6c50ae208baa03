/*
 * Reads and writes the title body; both directions use the one key "title", so a written request
 * reads back equal.
 */
#include "TitleUpdateRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, TitleUpdateRequest& request)
{
    request.title = json::required<QString>(j, "title");
}

void to_json(json::Json& j, const TitleUpdateRequest& request)
{
    j = json::Json::object();
    json::put(j, "title", request.title);
}

} // namespace keldra
