/*
 * Sorts memories into dated sections by calendar day in a given time zone. For each memory, groups
 * asks bucket where its update time falls, collects the items under the bucket's id and finally
 * orders the sections by rank. The current time is passed in, so one call measures the whole list
 * against the same instant.
 */
#include "memories/MemoryRecencyGroup.h"

#include <algorithm>
#include <map>

namespace keldra {

namespace {

QDate recencyDay(Timestamp instant, const QTimeZone& zone)
{
    return timestamp::toQDateTime(instant).toTimeZone(zone).date();
}

} // namespace

MemoryRecencyGroup::Bucket MemoryRecencyGroup::bucket(Timestamp date, Timestamp now, const QTimeZone& zone,
                                                      const QLocale& locale)
{
    const QDate day = recencyDay(date, zone);
    const QDate today = recencyDay(now, zone);
    const Bucket todayBucket{QStringLiteral("today"), QStringLiteral("Today"), 1};
    // A time that has no valid day is shown under "Today" instead of being dropped.
    if (!day.isValid() || !today.isValid())
        return todayBucket;
    const qint64 days = day.daysTo(today);
    if (days < 0)
        return {QStringLiteral("upcoming"), QStringLiteral("Upcoming"), 0};
    if (days == 0)
        return todayBucket;
    if (days == 1)
        return {QStringLiteral("yesterday"), QStringLiteral("Yesterday"), 2};
    // The tests run from near to far, so this one sees 2 days or more. Seven days ago still
    // belongs here, eight goes to the next.
    if (days <= 7)
        return {QStringLiteral("previous-7-days"), QStringLiteral("Previous 7 Days"), 3};
    if (days <= 30)
        return {QStringLiteral("previous-30-days"), QStringLiteral("Previous 30 Days"), 4};
    // Reached from 31 days on. On 10 March 2026, 5 February gets "month-2026-2" with rank 110,
    // while 20 December gets "year-2025" with rank 1001. Month ranks run from 100 to 111, between
    // the fixed ones and the years.
    if (day.year() == today.year()) {
        return {QStringLiteral("month-%1-%2").arg(day.year()).arg(day.month()),
                locale.standaloneMonthName(day.month(), QLocale::LongFormat), 112 - day.month()};
    }
    return {QStringLiteral("year-%1").arg(day.year()), QString::number(day.year()),
            1000 + std::max(0, today.year() - day.year())};
}

std::vector<MemoryRecencyGroup> MemoryRecencyGroup::groups(const std::vector<MemoryItem>& memories, Timestamp now,
                                                           const QTimeZone& zone, const QLocale& locale)
{
    std::vector<std::pair<Bucket, MemoryRecencyGroup>> found;
    std::map<QString, std::size_t> indexById;
    for (const MemoryItem& memory : memories) {
        Bucket bucket = MemoryRecencyGroup::bucket(memory.updatedAt, now, zone, locale);
        // The map keeps a position, not a reference, because push_back may move the entries of
        // found.
        auto [entry, isNew] = indexById.try_emplace(bucket.id, found.size());
        if (isNew)
            found.push_back({bucket, MemoryRecencyGroup{bucket.id, bucket.title, {}}});
        found[entry->second].second.items.push_back(memory);
    }
    // Sorting must wait until the items are placed, since it makes the positions in indexById
    // stale.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first.rank < b.first.rank; });
    std::vector<MemoryRecencyGroup> sorted;
    sorted.reserve(found.size());
    for (auto& entry : found)
        sorted.push_back(std::move(entry.second));
    return sorted;
}

} // namespace keldra
