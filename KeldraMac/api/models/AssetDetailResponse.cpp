/*
 * Decodes a full asset, filling gaps with defaults so that one bad member does not lose the
 * document. The plain members are read one by one through SafeDecode, while sideData works out the
 * data member, which can arrive in two shapes.
 */
#include "AssetDetailResponse.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {

constexpr char assetDetailResponseOwner[] = "AssetDetailResponse";

// The side data comes as an object or as a JSON text holding one. A malformed object is dropped
// silently; a text that does not hold a payload is dropped with a report.
std::optional<AssetDataPayload> sideData(const json::Json& j)
{
    if (auto payload = SafeDecode::tolerant<AssetDataPayload>(j, "data"))
        return payload;
    const auto text = SafeDecode::tolerant<QString>(j, "data");
    // An object that failed the first read is no text either, so it ends here without a report.
    if (!text)
        return std::nullopt;
    try {
        // Parsing and decoding share one try, so broken JSON and a mistyped member, such as a
        // numeric taskId, get the same report.
        return json::JsonCoder<AssetDataPayload>::decode(json::parse(text->toUtf8()));
    } catch (const DecodingError&) {
        SafeDecode::report(QStringLiteral(
            "[SafeDecode] AssetDetailResponse — Field \"data\" is a string but not valid JSON for AssetDataPayload"));
        return std::nullopt;
    }
}

} // namespace

void from_json(const json::Json& j, AssetDetailResponse& asset)
{
    SafeDecode::requireObject(j);
    asset.id = SafeDecode::required<QString>(j, "id", assetDetailResponseOwner);
    asset.title = SafeDecode::optional<QString>(j, "title", assetDetailResponseOwner).value_or(QString());
    asset.assetType =
        SafeDecode::optional<QString>(j, "assetType", assetDetailResponseOwner).value_or(QStringLiteral("unknown"));
    asset.summary = SafeDecode::optional<QString>(j, "summary", assetDetailResponseOwner);
    asset.content = SafeDecode::optional<QString>(j, "content", assetDetailResponseOwner);
    asset.updatedAt =
        SafeDecode::optional<Timestamp>(j, "updatedAt", assetDetailResponseOwner).value_or(wire_record::decodingTime());
    asset.createdAt =
        SafeDecode::optional<Timestamp>(j, "createdAt", assetDetailResponseOwner).value_or(wire_record::decodingTime());
    asset.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", assetDetailResponseOwner).value_or(false);
    asset.data = sideData(j);
    // Cleared so that decoding into a reused object does not carry over the summary of an earlier
    // asset.
    asset.packetSummary = std::nullopt;
}

} // namespace keldra
