#pragma once

#include "storage/ThreadRecord.h"
#include "threads/ThreadTrack.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace keldra {

// Turns the observed rows into tracks, keeping the tracks of the previous read: a row that comes
// back unchanged, with the same draft count on the same day, keeps its track instead of having its
// data parsed again. Sync rewrites a few rows at a time, so most rows of a read come back as they
// were. Not shared between threads; one read is converted at a time.
class ThreadTrackCache {
public:
    std::vector<ThreadTrack> tracks(const std::vector<ThreadRecord>& rows,
                                    const std::map<QString, qint64>& draftCounts);

private:
    struct Entry {
        ThreadRecord record;
        qint64 draftCount = 0;
        ThreadTrack track;
    };

    const Entry* reusable(const ThreadRecord& row, qint64 draftCount) const;

    // The day the kept tracks were dated on: "Today" and "Yesterday" move with it.
    QDate day_;
    QHash<QString, Entry> entries_;
};

} // namespace keldra
