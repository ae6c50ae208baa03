#pragma once

#include <set>

namespace keldra {

// The transcript segments, by their index in the full list, whose rows are at least half visible.
// Nothing observes it: the segment list writes it as rows scroll, without re-rendering anything, and
// playback following reads it when the active segment changes.
class VisibleRows {
public:
    std::set<int> rows;
};

} // namespace keldra
