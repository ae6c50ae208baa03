#pragma once

#include "api/models/AssetDetailResponse.h"

#include <optional>

namespace keldra {

class Clock;
struct AssetRecord;

// The side data of a row's "data" column; none when absent or unreadable.
std::optional<AssetDataPayload> decodeAssetDataPayload(const std::optional<QString>& json);
// The backend's record of a document from its local row, so the screen works on one record type.
// Never fails: bad side data becomes none, an unreadable date the clock's now.
AssetDetailResponse assetDetailResponse(const AssetRecord& record, const Clock& clock);

} // namespace keldra
