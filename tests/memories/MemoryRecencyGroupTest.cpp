#include "memories/MemoryRecencyGroup.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QTimeZone recencyZone("Europe/Berlin");

Timestamp localTime(int year, int month, int day, int hour, int minute)
{
    return timestamp::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), recencyZone));
}

TEST(MemoryRecencyGroupTest, BucketsCountCalendarDaysInTheTimeZone)
{
    struct Case {
        Timestamp date;
        const char* id;
        const char* title;
        int rank;
    };
    const QLocale english(QLocale::English);
    // Noon on 15 March of a year whose February has 28 days.
    const Timestamp now = localTime(2027, 3, 15, 12, 0);
    const Case cases[] = {
        {localTime(2027, 3, 16, 0, 0), "upcoming", "Upcoming", 0},
        {localTime(2027, 3, 15, 23, 59), "today", "Today", 1},
        {localTime(2027, 3, 15, 0, 5), "today", "Today", 1},
        {localTime(2027, 3, 14, 23, 59), "yesterday", "Yesterday", 2},
        {localTime(2027, 3, 13, 23, 59), "previous-7-days", "Previous 7 Days", 3},
        {localTime(2027, 3, 8, 0, 0), "previous-7-days", "Previous 7 Days", 3},
        {localTime(2027, 3, 7, 23, 59), "previous-30-days", "Previous 30 Days", 4},
        {localTime(2027, 2, 13, 8, 0), "previous-30-days", "Previous 30 Days", 4},
        {localTime(2027, 2, 12, 23, 0), "month-2027-2", "February", 110},
        {localTime(2027, 1, 1, 0, 0), "month-2027-1", "January", 111},
        {localTime(2026, 12, 31, 23, 59), "year-2026", "2026", 1001},
        {localTime(2019, 6, 1, 0, 0), "year-2019", "2019", 1008},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.id + (" " + timestamp::toQDateTime(row.date).toTimeZone(recencyZone).toString().toStdString()));
        const auto bucket = MemoryRecencyGroup::bucket(row.date, now, recencyZone, english);
        EXPECT_EQ(bucket, (MemoryRecencyGroup::Bucket{row.id, row.title, row.rank}));
    }
}

TEST(MemoryRecencyGroupTest, AYearTurnSendsOldMonthsToTheirYear)
{
    const Timestamp now = localTime(2027, 1, 10, 9, 0);
    EXPECT_EQ(MemoryRecencyGroup::bucket(localTime(2026, 12, 20, 9, 0), now, recencyZone).id, "previous-30-days");
    EXPECT_EQ(MemoryRecencyGroup::bucket(localTime(2026, 12, 1, 9, 0), now, recencyZone).rank, 1001);
    // 23:30 UTC on 9 January is already the 10th in Berlin.
    const Timestamp lateUtc = timestamp::fromQDateTime(QDateTime(QDate(2027, 1, 9), QTime(23, 30), QTimeZone::utc()));
    EXPECT_EQ(MemoryRecencyGroup::bucket(lateUtc, now, recencyZone).id, "today");
}

TEST(MemoryRecencyGroupTest, GroupsKeepListOrderInsideSectionsSortedByRank)
{
    const Timestamp now = localTime(2027, 3, 15, 12, 0);
    const auto memory = [](const char* id, Timestamp at) { return MemoryItem{.id = id, .updatedAt = at}; };
    const std::vector<MemoryItem> memories{
        memory("old", localTime(2025, 5, 1, 9, 0)),
        memory("today-1", localTime(2027, 3, 15, 8, 0)),
        memory("jan-1", localTime(2027, 1, 20, 9, 0)),
        memory("today-2", localTime(2027, 3, 15, 11, 0)),
        memory("jan-2", localTime(2027, 1, 2, 9, 0)),
        memory("soon", localTime(2027, 3, 20, 9, 0)),
    };
    const auto groups = MemoryRecencyGroup::groups(memories, now, recencyZone, QLocale(QLocale::English));
    std::vector<std::pair<QString, std::vector<QString>>> seen;
    for (const MemoryRecencyGroup& group : groups) {
        std::vector<QString> ids;
        for (const MemoryItem& item : group.items)
            ids.push_back(item.id);
        seen.emplace_back(group.id, ids);
    }
    const std::vector<std::pair<QString, std::vector<QString>>> expected{
        {"upcoming", {"soon"}},
        {"today", {"today-1", "today-2"}},
        {"month-2027-1", {"jan-1", "jan-2"}},
        {"year-2025", {"old"}},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(MemoryRecencyGroup::groups({}, now, recencyZone).empty());
}

} // namespace
} // namespace keldra
