#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Where an announced audio file is to be sent (an HTTP PUT to `uploadUrl` with `contentType`).
struct MemoryAudioUploadResponse {
    QString uploadUrl;
    QString uploadPath;
    QString contentType;
    // Server text: when `uploadUrl` stops working.
    std::optional<QString> expiresAt;
};

void from_json(const json::Json& j, MemoryAudioUploadResponse& response);

} // namespace keldra
