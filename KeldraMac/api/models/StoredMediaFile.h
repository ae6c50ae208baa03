#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Where a recording's audio file was stored: its path on this machine and its URL.
struct StoredMediaFile {
    QString originalPath;
    QString url;

    // Reads back JSON text stored earlier; no text, bad JSON or a missing key give no value.
    static std::optional<StoredMediaFile> decoded(const std::optional<QString>& fromJSON);
};

void from_json(const json::Json& j, StoredMediaFile& file);
void to_json(json::Json& j, const StoredMediaFile& file);

} // namespace keldra
