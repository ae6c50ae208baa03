/*
 * Decodes one asset row: the id goes through the strict reader, the other members through
 * SafeDecode, where a fallback stands in for an absent title, type, date or favourite flag.
 */
#include "AssetListItem.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char assetListItemOwner[] = "AssetListItem";
} // namespace

void from_json(const json::Json& j, AssetListItem& item)
{
    item.id = json::required<QString>(j, "id");
    item.title = SafeDecode::optional<QString>(j, "title", assetListItemOwner).value_or(QString());
    item.assetType =
        SafeDecode::optional<QString>(j, "assetType", assetListItemOwner).value_or(QStringLiteral("unknown"));
    item.summary = SafeDecode::optional<QString>(j, "summary", assetListItemOwner);
    item.tags = SafeDecode::optional<QString>(j, "tags", assetListItemOwner);
    // A row without a readable date takes wire_record::decodingTime(), so an absent date does not
    // cost the row.
    item.updatedAt =
        SafeDecode::optional<Timestamp>(j, "updatedAt", assetListItemOwner).value_or(wire_record::decodingTime());
    item.createdAt =
        SafeDecode::optional<Timestamp>(j, "createdAt", assetListItemOwner).value_or(wire_record::decodingTime());
    item.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", assetListItemOwner).value_or(false);
    // Cleared so that decoding into a reused item cannot keep the summary of an earlier row.
    item.packetSummary = std::nullopt;
}

} // namespace keldra
