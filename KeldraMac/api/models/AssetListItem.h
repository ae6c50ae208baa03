#pragma once

#include "MacMultiSelectable.h"
#include "PacketRowSummary.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One row of an asset list. Only "id" can fail it, silently (the page reports the skip); every
// other bad member is reported and replaced by its default.
struct AssetListItem {
    QString id;
    QString title;
    QString assetType = QStringLiteral("unknown");
    std::optional<QString> summary;
    // One text, not a list.
    std::optional<QString> tags;
    Timestamp updatedAt;
    Timestamp createdAt;
    bool isFavorite = false;
    // Local only: filled in by the program after decoding.
    std::optional<PacketRowSummary> packetSummary;
};

static_assert(MacMultiSelectable<AssetListItem>);

void from_json(const json::Json& j, AssetListItem& item);

} // namespace keldra
