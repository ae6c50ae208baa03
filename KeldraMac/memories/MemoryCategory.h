#pragma once

#include "api/models/MemoryType.h"

#include <optional>

namespace keldra {

// The memories list filter: every memory, or the memories of one type.
struct MemoryCategory {
    // None for all memories.
    std::optional<MemoryType> type;

    static MemoryCategory all() { return {}; }
    static MemoryCategory ofType(MemoryType memoryType) { return {memoryType}; }

    bool operator==(const MemoryCategory&) const = default;
};

} // namespace keldra
