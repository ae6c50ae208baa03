#pragma once

#include "threads/views/SkeletonParts.h"

namespace keldra {

// The sidebar column of a loading Thread screen: 260 points wide on the panel background, with the
// headers of the real sidebar's five sections above grey shapes laid out like their content.
struct ThreadSkeletonSidebar {
    static constexpr int columnWidth = 260;

    // The column's shapes, to be placed in a column of that width.
    static std::unique_ptr<skeleton::Stack> content();
};

} // namespace keldra
