#include "AssetsResponse.h"

#include "WireRecord.h"
#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "AssetsResponse";
} // namespace

void from_json(const json::Json& j, AssetsResponse& response)
{
    SafeDecode::requireObject(j);
    response.items = SafeDecode::lossyArray<AssetListItem>(j, "items", owner);
    response.nextCursor = SafeDecode::optional<QString>(j, "nextCursor", owner);
    response.totalCount = SafeDecode::optional<qint64>(j, "totalCount", owner).value_or(0);
}

} // namespace keldra
