#pragma once

#include "DesignSearchItem.h"
#include "core/JsonFwd.h"

#include <vector>

namespace keldra {

// The reply of the backend's document search. Strict: "items" required; one bad item fails it.
struct DesignSearchResponse {
    std::vector<DesignSearchItem> items;

    bool operator==(const DesignSearchResponse&) const = default;
};

void from_json(const json::Json& j, DesignSearchResponse& response);

} // namespace keldra
