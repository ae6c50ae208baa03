#pragma once

#include "api/models/MemoryItem.h"

#include <initializer_list>
#include <vector>

namespace keldra::test {

// One memory of each type given, in order, numbered from 0.
inline std::vector<MemoryItem> itemsOfTypes(std::initializer_list<MemoryType> types)
{
    std::vector<MemoryItem> items;
    for (const MemoryType type : types)
        items.push_back(MemoryItem{.id = QString::number(items.size()), .type = type});
    return items;
}

} // namespace keldra::test
