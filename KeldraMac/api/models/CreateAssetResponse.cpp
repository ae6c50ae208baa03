/*
 * Decodes the reply to an asset creation; all four members are required, so one missing or
 * mistyped value fails it.
 */
#include "CreateAssetResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, CreateAssetResponse& response)
{
    response.id = json::required<QString>(j, "id");
    response.title = json::required<QString>(j, "title");
    response.assetType = json::required<QString>(j, "assetType");
    response.createdAt = json::required<Timestamp>(j, "createdAt");
}

} // namespace keldra
