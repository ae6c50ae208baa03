/*
 * Builds the backend's document record from a local row. Plain columns are copied, the content is
 * chosen between the row and its history, and the JSON and date columns are parsed with fallbacks,
 * so a damaged column does not stop the document from opening.
 */
#include "AssetDetailFromRecord.h"

#include "EditorStateMarkdown.h"
#include "core/Clock.h"
#include "core/JsonCoder.h"
#include "core/ServerDate.h"
#include "storage/AssetRecord.h"

namespace keldra {

std::optional<AssetDataPayload> decodeAssetDataPayload(const std::optional<QString>& json)
{
    if (!json)
        return std::nullopt;
    try {
        // Parsing and decoding share one try, so bad JSON and JSON of the wrong shape both give
        // none.
        return json::JsonCoder<AssetDataPayload>::decode(json::parse(json->toUtf8()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

AssetDetailResponse assetDetailResponse(const AssetRecord& record, const Clock& clock)
{
    AssetDetailResponse asset;
    asset.id = record.id;
    asset.title = record.title;
    asset.assetType = record.assetType;
    asset.summary = record.summary;
    const QString chosen = chooseDocumentContent(record.content, record.contentHistory);
    // An empty choice keeps the row's own value, so absent content stays absent instead of
    // becoming an empty string.
    asset.content = chosen.isEmpty() ? record.content : std::optional<QString>(chosen);
    asset.data = decodeAssetDataPayload(record.data);
    asset.updatedAt = parseServerDate(record.updatedAt).value_or(clock.now());
    asset.createdAt = parseServerDate(record.createdAt).value_or(clock.now());
    asset.isFavorite = record.isFavorite;
    asset.packetSummary = PacketRowSummary::decode(record.packetSummary);
    return asset;
}

} // namespace keldra
