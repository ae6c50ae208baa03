#pragma once

#include "api/models/ThreadListSection.h"
#include "threads/ThreadTrack.h"

#include <QString>

#include <vector>

namespace keldra {

// One group of the home thread list, in display order.
struct MacThreadGroup {
    ThreadListSection section = ThreadListSection::other;
    std::vector<ThreadTrack> threads;

    // The section's raw text: "action", "other" or "resolved".
    QString id() const { return thread_list_section::toRaw(section); }

    // The tracks grouped by section, in the order action, other, resolved, each keeping the input
    // order; a section without tracks gives no group.
    static std::vector<MacThreadGroup> groups(const std::vector<ThreadTrack>& threads);

    bool operator==(const MacThreadGroup&) const = default;
};

} // namespace keldra
