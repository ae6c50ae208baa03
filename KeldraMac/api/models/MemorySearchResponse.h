#pragma once

#include "MemoryItem.h"

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// The memories a search found. Strict: one bad item fails the reply.
struct MemorySearchResponse {
    std::vector<MemoryItem> items;
    QString query;
    // Relevance scores as the backend keys them.
    std::optional<std::map<QString, double>> relevance;
};

void from_json(const json::Json& j, MemorySearchResponse& response);

} // namespace keldra
