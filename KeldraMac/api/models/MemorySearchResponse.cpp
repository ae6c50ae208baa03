/*
 * Reads a search reply: items and query must be there, while an absent relevance leaves the scores
 * unset.
 */
#include "MemorySearchResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemorySearchResponse& response)
{
    response.items = json::required<std::vector<MemoryItem>>(j, "items");
    response.query = json::required<QString>(j, "query");
    response.relevance = json::optional<std::map<QString, double>>(j, "relevance");
}

} // namespace keldra
