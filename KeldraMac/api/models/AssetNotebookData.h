#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The notebook side of an asset.
struct AssetNotebookData {
    std::optional<QString> storage;
    std::optional<qint64> exportVersion;

    bool operator==(const AssetNotebookData&) const = default;
};

void from_json(const json::Json& j, AssetNotebookData& notebook);

} // namespace keldra
