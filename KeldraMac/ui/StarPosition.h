#pragma once

namespace keldra {

// Where a favourite star sits, which sets its size.
enum class StarPosition {
    titleRow,
    topTrailing,
};

} // namespace keldra
