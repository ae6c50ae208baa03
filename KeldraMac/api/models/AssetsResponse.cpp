/*
 * Decodes one page of assets, leaving each row to the AssetListItem decoder.
 */
#include "AssetsResponse.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char assetsResponseOwner[] = "AssetsResponse";
} // namespace

void from_json(const json::Json& j, AssetsResponse& response)
{
    SafeDecode::requireObject(j);
    response.items = SafeDecode::lossyArray<AssetListItem>(j, "items", assetsResponseOwner);
    response.nextCursor = SafeDecode::optional<QString>(j, "nextCursor", assetsResponseOwner);
    // A missing total reads as 0, so 0 alone does not prove that the list is empty.
    response.totalCount = SafeDecode::optional<qint64>(j, "totalCount", assetsResponseOwner).value_or(0);
}

} // namespace keldra
