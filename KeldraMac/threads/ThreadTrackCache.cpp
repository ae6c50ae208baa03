#include "threads/ThreadTrackCache.h"

#include "core/ServerDate.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <vector>

namespace keldra {

namespace {

qint64 countOf(const std::map<QString, qint64>& draftCounts, const QString& id)
{
    const auto count = draftCounts.find(id);
    return count == draftCounts.end() ? 0 : count->second;
}

// Runs `convert` on the first slice here and on the others on the pool, and returns once every slice
// is done, also when one failed: the slices write into the caller's vector. A wait runs a slice that
// no thread has taken yet.
template <class Convert>
void forEachSlice(std::size_t count, std::size_t sliceSize, const Convert& convert)
{
    std::vector<QFuture<void>> slices;
    for (std::size_t start = sliceSize; start < count; start += sliceSize)
        slices.push_back(QtConcurrent::run(convert, start));
    std::exception_ptr failure;
    try {
        convert(0);
    } catch (...) {
        failure = std::current_exception();
    }
    for (QFuture<void>& slice : slices) {
        try {
            slice.waitForFinished();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

ThreadTrackCalendar ThreadTrackCache::calendar() const
{
    if (!pinned_)
        return {};
    return {pinned_->clock, QTimeZone(pinned_->zone.id()), QLocale(pinned_->locale.name())};
}

const ThreadTrackCache::Entry* ThreadTrackCache::reusable(const ThreadRecord& row, qint64 draftCount) const
{
    const auto entry = entries_.constFind(row.id);
    if (entry == entries_.cend() || entry->datedByClock || entry->draftCount != draftCount
        || !(entry->record == row))
        return nullptr;
    return &*entry;
}

// The rows not kept are converted in slices on the pool's threads, each slice with its own calendar,
// since time zones and formatters are not shared between threads.
std::vector<ThreadTrack> ThreadTrackCache::tracks(const std::vector<ThreadRecord>& rows,
                                                  const std::map<QString, qint64>& draftCounts)
{
    const ThreadTrackCalendar here = calendar();
    if (const QDate day = timestamp::toQDateTime(here.clock->now()).toTimeZone(here.zone).date(); day != day_) {
        entries_.clear();
        day_ = day;
    }
    constexpr std::size_t sliceSize = 500;
    std::vector<ThreadTrack> tracks(rows.size());
    std::vector<char> datedByClock(rows.size(), false);
    const auto convert = [&](std::size_t start) {
        const ThreadTrackCalendar calendar = this->calendar();
        const std::size_t end = std::min(start + sliceSize, rows.size());
        for (std::size_t i = start; i < end; ++i) {
            const qint64 count = countOf(draftCounts, rows[i].id);
            if (const Entry* kept = reusable(rows[i], count)) {
                tracks[i] = kept->track;
                continue;
            }
            tracks[i] = ThreadTrack::fromRecord(rows[i], count, calendar);
            datedByClock[i] = !parseServerDate(rows[i].createdAt);
        }
    };
    forEachSlice(rows.size(), sliceSize, convert);
    QHash<QString, Entry> entries;
    entries.reserve(qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        entries.insert(rows[i].id,
                       Entry{rows[i], countOf(draftCounts, rows[i].id), tracks[i], bool(datedByClock[i])});
    entries_ = std::move(entries);
    return tracks;
}

} // namespace keldra
