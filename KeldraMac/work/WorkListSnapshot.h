#pragma once

#include "work/WorkListItem.h"

#include <vector>

namespace keldra {

// The whole work list, in list order. Its sections join it with the work list.
struct WorkListSnapshot {
    std::vector<WorkListItem> items;

    bool operator==(const WorkListSnapshot&) const = default;
};

} // namespace keldra
