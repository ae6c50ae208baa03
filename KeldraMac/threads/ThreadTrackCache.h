#pragma once

#include "storage/ThreadRecord.h"
#include "threads/ThreadTrack.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// Turns the observed rows into tracks, keeping the tracks of the previous read: a row that comes
// back unchanged, with the same draft count on the same day, keeps its track instead of having its
// data parsed again. Sync rewrites a few rows at a time, so most rows of a read come back as they
// were. Not shared between threads; one read is converted at a time.
class ThreadTrackCache {
public:
    ThreadTrackCache() = default;
    // Dates by the calendar's clock, zone and locale rather than the user's as they are at each read.
    explicit ThreadTrackCache(ThreadTrackCalendar pinned) : pinned_(std::move(pinned)) {}

    std::vector<ThreadTrack> tracks(const std::vector<ThreadRecord>& rows,
                                    const std::map<QString, qint64>& draftCounts);

private:
    struct Entry {
        ThreadRecord record;
        qint64 draftCount = 0;
        ThreadTrack track;
        // The row's creation time does not parse, so its track was dated by the clock at the
        // time: it is made again with every read.
        bool datedByClock = false;
    };

    const Entry* reusable(const ThreadRecord& row, qint64 draftCount) const;

    // A calendar of its own for the thread that asks: time zones and locales are not shared.
    ThreadTrackCalendar calendar() const;

    std::optional<ThreadTrackCalendar> pinned_;
    // The day the kept tracks were dated on: "Today" and "Yesterday" move with it.
    QDate day_;
    QHash<QString, Entry> entries_;
};

} // namespace keldra
