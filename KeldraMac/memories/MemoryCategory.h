#pragma once

#include "api/models/MemoryType.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace keldra {

struct MemoryItem;

// The memories list filter: every memory, or the memories of one type.
struct MemoryCategory {
    // None for all memories.
    std::optional<MemoryType> type;

    static MemoryCategory all() { return {}; }
    static MemoryCategory ofType(MemoryType memoryType) { return {memoryType}; }

    bool operator==(const MemoryCategory&) const = default;

    // "all", or the type's raw value.
    QString id() const;

    // The items of the category, in their order.
    std::vector<MemoryItem> filter(const std::vector<MemoryItem>& items) const;
    // "All" counts every item; each type that occurs counts its items (an absent type counts 0).
    static std::unordered_map<MemoryCategory, qint64> counts(const std::vector<MemoryItem>& items);
    // The categories to offer: "All", then the types that occur or are selected, text notes first
    // and the rest in the order of the recording context packs.
    static std::vector<MemoryCategory> available(const std::vector<MemoryItem>& items, const MemoryCategory& selected);
    // The category menu's entries: those of `available` whose type has a context pack. A type
    // without one (text notes) has no entry, even while it is the selection.
    static std::vector<MemoryCategory> menuCategories(const std::vector<MemoryItem>& items, const MemoryCategory& selected);
};

} // namespace keldra

template <>
struct std::hash<keldra::MemoryCategory> {
    std::size_t operator()(const keldra::MemoryCategory& category) const noexcept;
};
