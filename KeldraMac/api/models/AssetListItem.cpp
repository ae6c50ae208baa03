#include "AssetListItem.h"

#include "WireRecord.h"
#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "AssetListItem";
} // namespace

void from_json(const json::Json& j, AssetListItem& item)
{
    item.id = json::required<QString>(j, "id");
    item.title = SafeDecode::optional<QString>(j, "title", owner).value_or(QString());
    item.assetType = SafeDecode::optional<QString>(j, "assetType", owner).value_or(QStringLiteral("unknown"));
    item.summary = SafeDecode::optional<QString>(j, "summary", owner);
    item.tags = SafeDecode::optional<QString>(j, "tags", owner);
    item.updatedAt = SafeDecode::optional<Timestamp>(j, "updatedAt", owner).value_or(wire_record::decodingTime());
    item.createdAt = SafeDecode::optional<Timestamp>(j, "createdAt", owner).value_or(wire_record::decodingTime());
    item.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", owner).value_or(false);
    item.packetSummary = std::nullopt;
}

} // namespace keldra
