/*
 * Reads one page of memories from JSON; the items and total are required, the cursor may be
 * missing.
 */
#include "MemoriesResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemoriesResponse& response)
{
    response.items = json::required<std::vector<MemoryItem>>(j, "items");
    response.nextCursor = json::optional<QString>(j, "nextCursor");
    response.totalCount = json::required<qint64>(j, "totalCount");
}

} // namespace keldra
