#pragma once

#include "AssetListItem.h"

#include <optional>
#include <vector>

namespace keldra {

// One page of an asset list. Never fails because of its rows: bad rows are skipped with a report.
struct AssetsResponse {
    std::vector<AssetListItem> items;
    std::optional<QString> nextCursor;
    qint64 totalCount = 0;
};

void from_json(const json::Json& j, AssetsResponse& response);

} // namespace keldra
