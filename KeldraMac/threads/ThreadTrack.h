#pragma once

#include "api/models/ThreadListSection.h"

#include <QString>

namespace keldra {

// One Thread as a row of the threads and home lists. The display fields (summary, dates, icon,
// spoken-briefing state, counts) join it with the threads list.
struct ThreadTrack {
    QString id;
    QString title;
    ThreadListSection section = ThreadListSection::other;

    bool operator==(const ThreadTrack&) const = default;
};

} // namespace keldra
