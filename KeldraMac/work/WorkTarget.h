#pragma once

#include "work/WorkAsset.h"
#include "work/WorkListItem.h"

#include <optional>

namespace keldra {

// What a work menu or link opens: an item of the work list, and the asset to open inside it.
struct WorkTarget {
    WorkListItem item;
    std::optional<WorkAsset> child;

    bool operator==(const WorkTarget&) const = default;
};

} // namespace keldra
