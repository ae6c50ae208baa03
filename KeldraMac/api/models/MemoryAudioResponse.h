#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A signed address from which a memory's audio plays.
struct MemoryAudioResponse {
    QString url;
    std::optional<QString> contentType;
    // Server text: when `url` stops working.
    std::optional<QString> expiresAt;
};

void from_json(const json::Json& j, MemoryAudioResponse& response);

} // namespace keldra
