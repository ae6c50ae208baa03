/*
 * Holds the cache of converted threads to one rule: whatever it keeps between reads, its result
 * must equal converting the given rows from scratch. fresh() is that reference for most checks,
 * and each test reads one cache twice with a change of rows, draft counts or clock in between. The
 * first read fills the cache, so it is the second that can expose a stale track.
 */
#include "storage/ThreadRecord.h"
#include "support/TestClock.h"
#include "threads/ThreadTrackCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace keldra {
namespace {

ThreadRecord row(QString id, QString subject)
{
    ThreadRecord record;
    record.id = std::move(id);
    record.subject = std::move(subject);
    record.summary = QStringLiteral("Where things stand");
    record.ttsStatus = QStringLiteral("none");
    // Holds a headline so that a change inside the JSON alone alters the track.
    record.data = QStringLiteral(R"({"currentStatus":{"headline":"Waiting on legal"}})");
    record.createdAt = QStringLiteral("2025-03-01T09:00:00Z");
    record.updatedAt = record.createdAt;
    record.listSection = QStringLiteral("action");
    return record;
}

// Converts every row in order without a cache; a row without an entry in counts has no drafts.
std::vector<ThreadTrack> fresh(const std::vector<ThreadRecord>& rows, const std::map<QString, qint64>& counts)
{
    std::vector<ThreadTrack> tracks;
    for (const ThreadRecord& record : rows) {
        const auto count = counts.find(record.id);
        tracks.push_back(ThreadTrack::fromRecord(record, count == counts.end() ? 0 : count->second));
    }
    return tracks;
}

// Whatever changed between two reads, the kept tracks must equal a fresh conversion of the new read.
TEST(ThreadTrackCacheTest, AKeptTrackNeverOutlivesAChangeOfItsRowOrDraftCount)
{
    struct Case {
        const char* change;
        std::function<void(std::vector<ThreadRecord>&, std::map<QString, qint64>&)> apply;
    };
    // Draft removed takes A from 1 to 0 through a missing entry. The reordering turns A, B, C into
    // C, B, so a track kept by position would be wrong in the first place.
    const std::vector<Case> cases = {
        {"nothing", [](auto&, auto&) {}},
        {"subject", [](auto& rows, auto&) { rows[1].subject = "Renamed"; }},
        {"status in data", [](auto& rows, auto&) { rows[1].data = R"({"currentStatus":{"headline":"Signed"}})"; }},
        {"draft count", [](auto&, auto& counts) { counts["B"] = 2; }},
        {"draft removed", [](auto&, auto& counts) { counts.erase("A"); }},
        {"row gone and back in another order",
         [](auto& rows, auto&) { std::swap(rows[0], rows[2]); rows.pop_back(); }},
        {"new row", [](auto& rows, auto&) { rows.push_back(row("D", "New")); }},
    };
    for (const Case& c : cases) {
        std::vector<ThreadRecord> rows = {row("A", "First"), row("B", "Second"), row("C", "Third")};
        std::map<QString, qint64> counts = {{"A", 1}};
        ThreadTrackCache cache;
        ASSERT_EQ(cache.tracks(rows, counts), fresh(rows, counts));
        c.apply(rows, counts);
        EXPECT_EQ(cache.tracks(rows, counts), fresh(rows, counts)) << c.change;
    }
}

// A creation time that does not parse dates the track by the clock at each read, not at the first.
TEST(ThreadTrackCacheTest, ARowDatedByTheClockIsDatedAgainAtEveryRead)
{
    // This is 15:06:40 in UTC, so the first read says 3:06 PM and the one five minutes later 3:11
    // PM. The calendar holds a pointer to this clock, so the cache sees the advance.
    test::TestClock clock(Timestamp{std::chrono::seconds(1'750'000'000)});
    const ThreadTrackCalendar calendar{&clock, QTimeZone(QByteArrayLiteral("UTC")), QLocale(QStringLiteral("en_US"))};
    std::vector<ThreadRecord> rows = {row("A", "Dated"), row("B", "Undated")};
    rows[1].createdAt = QStringLiteral("not a date");
    ThreadTrackCache cache(calendar);
    const std::vector<ThreadTrack> first = cache.tracks(rows, {});
    ASSERT_EQ(first[1].timestamp, QStringLiteral("Today · 3:06 PM"));

    clock.advance(std::chrono::minutes(5));
    const std::vector<ThreadTrack> later = cache.tracks(rows, {});
    EXPECT_EQ(later[0], first[0]);
    EXPECT_EQ(later[1].timestamp, QStringLiteral("Today · 3:11 PM"));
    EXPECT_EQ(later[1], ThreadTrack::fromRecord(rows[1], 0, calendar));
}

// Many rows are converted in slices on the pool: every row, each in its place, the last partial
// slice included, and kept ones mixed with changed ones.
TEST(ThreadTrackCacheTest, ManyRowsComeBackAsAFreshConversionInTheirOrder)
{
    std::vector<ThreadRecord> rows;
    std::map<QString, qint64> counts;
    // 1234 divides only by 1, 2, 617 and itself, so another slice size leaves a partial last
    // slice.
    for (int i = 0; i < 1234; ++i) {
        rows.push_back(row(QString::number(i), QStringLiteral("Thread %1").arg(i)));
        // Rows 0, 7 and 14 get counts 0, 1 and 2, so a stored zero and a missing entry both occur.
        if (i % 7 == 0)
            counts[QString::number(i)] = i % 3;
    }
    ThreadTrackCache cache;
    ASSERT_EQ(cache.tracks(rows, counts), fresh(rows, counts));
    // Renames 13 rows, from 0 to 1164. The reversal below then moves each row, so kept tracks
    // cannot be matched by place.
    for (std::size_t i = 0; i < rows.size(); i += 97)
        rows[i].subject = QStringLiteral("Renamed %1").arg(i);
    std::reverse(rows.begin(), rows.end());
    EXPECT_EQ(cache.tracks(rows, counts), fresh(rows, counts));
}

} // namespace
} // namespace keldra
