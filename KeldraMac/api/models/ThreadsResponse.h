#pragma once

#include "APIThreadItem.h"

#include <optional>
#include <vector>

namespace keldra {

// One page of the Threads list. Never fails: rows that cannot be read are skipped with a report.
struct ThreadsResponse {
    std::vector<APIThreadItem> items;
    // The "cursor" of the next page; absent on the last page.
    std::optional<QString> nextCursor;
};

void from_json(const json::Json& j, ThreadsResponse& response);

} // namespace keldra
