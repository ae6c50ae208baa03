#pragma once

#include "MemoryItem.h"

#include <optional>
#include <vector>

namespace keldra {

// One page of the memories list. Strict: one bad item fails the page.
struct MemoriesResponse {
    std::vector<MemoryItem> items;
    std::optional<QString> nextCursor;
    qint64 totalCount = 0;
};

void from_json(const json::Json& j, MemoriesResponse& response);

} // namespace keldra
