#pragma once

#include "AssetDataPayload.h"
#include "PacketRowSummary.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One asset in full. Only a missing or non-text "id" fails it; other bad members are reported and
// replaced by their defaults, and side data that cannot be read is dropped.
struct AssetDetailResponse {
    QString id;
    QString title;
    QString assetType = QStringLiteral("unknown");
    std::optional<QString> summary;
    // The document's text.
    std::optional<QString> content;
    // Sent as an object or as a JSON text holding one.
    std::optional<AssetDataPayload> data;
    Timestamp updatedAt;
    Timestamp createdAt;
    bool isFavorite = false;
    // Local only: filled in by the program after decoding.
    std::optional<PacketRowSummary> packetSummary;
};

void from_json(const json::Json& j, AssetDetailResponse& asset);

} // namespace keldra
