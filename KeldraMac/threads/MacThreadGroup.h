#pragma once

#include "api/models/ThreadListSection.h"
#include "threads/ThreadTrack.h"

#include <vector>

namespace keldra {

// One group of the home thread list, in display order.
struct MacThreadGroup {
    ThreadListSection section = ThreadListSection::other;
    std::vector<ThreadTrack> threads;

    bool operator==(const MacThreadGroup&) const = default;
};

} // namespace keldra
