/*
 * Decodes the search reply, leaving each hit to the item's own decoder.
 */
#include "DesignSearchResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, DesignSearchResponse& response)
{
    response.items = json::required<std::vector<DesignSearchItem>>(j, "items");
}

} // namespace keldra
