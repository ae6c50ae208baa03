#include "home/HomeTime.h"

#include "api/models/CalendarWindowEvent.h"
#include "core/ServerDate.h"
#include "home/UserCalendar.h"
#include "ui/ExternalLinks.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace keldra {

using namespace std::chrono;

namespace home_time_grain {

QString toRaw(HomeTimeGrain grain)
{
    return grain == HomeTimeGrain::week ? QStringLiteral("week") : QStringLiteral("day");
}

} // namespace home_time_grain

namespace home_time {

namespace {

constexpr char googleCalendarBase[] = "https://calendar.google.com/calendar/r/";
// Longer than any recording; a duration past it is taken as no end rather than overflowing.
constexpr double longestDurationSeconds = 1e9;

QDate firstDayOf(HomeTimeGrain grain, QDate day)
{
    return grain == HomeTimeGrain::week ? day.addDays(1 - day.dayOfWeek()) : day;
}

int dayCount(HomeTimeGrain grain)
{
    return grain == HomeTimeGrain::week ? 7 : 1;
}

// The first instant of the day, or of the next day the zone has when it skips this one.
Timestamp startOnOrAfter(QDate day, const UserCalendar& calendar)
{
    for (int skipped = 0; skipped < 3; ++skipped) {
        if (auto start = calendar.startOfDay(day.addDays(skipped)))
            return *start;
    }
    return timestamp::fromQDateTime(day.startOfDay(calendar.zone));
}

// The days of one build: each existing day's first instant, and whether its clock runs plainly
// from 00:00:00 for 24 hours, so that an instant's time of day is its distance from the start.
class DayCuts {
public:
    DayCuts(HomeTimeGrain grain, Timestamp anchor, const UserCalendar& calendar) : calendar_(calendar)
    {
        const QDate first = firstDayOf(grain, calendar.day(anchor));
        for (int offset = 0; offset < dayCount(grain); ++offset) {
            if (auto start = calendar.startOfDay(first.addDays(offset)))
                starts_.push_back(*start);
        }
        end_ = startOnOrAfter(first.addDays(dayCount(grain)), calendar);
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            const Timestamp next = i + 1 < starts_.size() ? starts_[i + 1] : end_;
            plain_.push_back(next - starts_[i] == hours(24) && !hasTimeOfDay(starts_[i], calendar)
                             && offsetAt(starts_[i]) == offsetAt(next - seconds(1)));
            offsets_.push_back(plain_.back() ? std::vector<Offset>{} : offsetsWithin(starts_[i], next));
        }
    }

    const std::vector<Timestamp>& starts() const { return starts_; }
    bool contains(Timestamp instant) const { return !starts_.empty() && starts_.front() <= instant && instant < end_; }

    std::size_t dayOf(Timestamp instant) const
    {
        return std::upper_bound(starts_.begin(), starts_.end(), instant) - starts_.begin() - 1;
    }

    bool hasTime(Timestamp instant) const
    {
        const std::size_t day = dayOf(instant);
        if (plain_[day])
            return instant - starts_[day] >= seconds(1);
        // The day's clock changes: its local time from the offset in force, known from the day's
        // few transitions rather than asked of the zone for every item.
        const std::vector<Offset>& offsets = offsets_[day];
        const auto after = std::upper_bound(offsets.begin(), offsets.end(), instant,
                                            [](Timestamp at, const Offset& offset) { return at < offset.from; });
        const int offset = after == offsets.begin() ? offsetAt(instant) : std::prev(after)->seconds;
        const std::int64_t local = floor<seconds>(instant.time_since_epoch()).count() + offset;
        return (local % 86400 + 86400) % 86400 != 0;
    }

private:
    // The offset from UTC in force from an instant on.
    struct Offset {
        Timestamp from;
        int seconds;
    };

    std::vector<Offset> offsetsWithin(Timestamp start, Timestamp next) const
    {
        std::vector<Offset> offsets{{start, offsetAt(start)}};
        const auto transitions = calendar_.zone.transitions(timestamp::toQDateTime(start), timestamp::toQDateTime(next));
        for (const QTimeZone::OffsetData& transition : transitions)
            offsets.push_back({timestamp::fromQDateTime(transition.atUtc), transition.offsetFromUtc});
        return offsets;
    }

    int offsetAt(Timestamp instant) const { return calendar_.zone.offsetFromUtc(timestamp::toQDateTime(instant)); }

    const UserCalendar& calendar_;
    std::vector<Timestamp> starts_;
    std::vector<bool> plain_;
    std::vector<std::vector<Offset>> offsets_;
    Timestamp end_;
};

std::optional<Timestamp> laterEnd(const std::optional<QString>& text, Timestamp start)
{
    if (!text)
        return std::nullopt;
    const auto end = parseServerDate(*text);
    return end && *end > start ? end : std::nullopt;
}

std::optional<Timestamp> laterEnd(std::optional<Timestamp> end, Timestamp start)
{
    return end && *end > start ? end : std::nullopt;
}

// The item id: a kind prefix and the source's id, made in one allocation of the exact size.
QString prefixedId(QLatin1StringView prefix, const QString& id)
{
    QString result(prefix.size() + id.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char c : prefix)
        *out++ = QLatin1Char(c);
    std::copy(id.cbegin(), id.cend(), out);
    return result;
}

QString threadTitle(const QString& subject)
{
    return subject.isEmpty() ? QStringLiteral("Untitled Thread") : subject;
}

// An all-day event's day is its start's date in UTC, begun in the user's zone.
Timestamp effectiveStart(const HomeTimeSources::Event& event, const UserCalendar& calendar)
{
    if (!event.isAllDay)
        return event.start;
    const QDate utcDay = timestamp::toQDateTime(event.start).date();
    return calendar.startOfDay(utcDay).value_or(event.start);
}

// The bits of a pick's rank: a week spans far fewer than 2^41 microseconds, under the subdued
// and untimed flags and the day (at most seven, three bits).
constexpr int timeBits = 41;
constexpr int rankBits = timeBits + 5;

using RankedIndex = std::pair<std::uint64_t, std::size_t>;

// A stable radix sort by rank: a few linear passes in place of a comparison sort's log n rounds,
// which cost a week's build more than making its items. Ties keep their order.
void sortByRank(std::vector<RankedIndex>& entries)
{
    constexpr int digitBits = 12;
    constexpr std::uint64_t digitMask = (std::uint64_t(1) << digitBits) - 1;
    std::vector<RankedIndex> sorted(entries.size());
    std::vector<std::size_t> next(digitMask + 2);
    for (int shift = 0; shift < rankBits; shift += digitBits) {
        std::fill(next.begin(), next.end(), 0);
        for (const RankedIndex& entry : entries)
            ++next[((entry.first >> shift) & digitMask) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        for (const RankedIndex& entry : entries)
            sorted[next[(entry.first >> shift) & digitMask]++] = entry;
        entries.swap(sorted);
    }
}

// Picks each source the window shows with its place in the display order, then makes the items
// once, straight into their days: every item is built and moved exactly once.
class ItemBuilder {
public:
    ItemBuilder(const DayCuts& cuts, const UserCalendar& calendar) : cuts_(cuts), calendar_(calendar) {}

    void reserve(std::size_t sources) { picks_.reserve(sources); }

    void addThreads(const std::vector<HomeTimeSources::Thread>& threads)
    {
        for (const auto& thread : threads) {
            if (!addMeeting(thread) && thread.date && cuts_.contains(*thread.date))
                pick(Source::thread, &thread, *thread.date, cuts_.hasTime(*thread.date), false);
        }
    }

    void addTasks(const std::vector<HomeTimeSources::Task>& tasks)
    {
        for (const auto& task : tasks) {
            if (isClosedTaskStatus(task.status) || !task.dueDate || !cuts_.contains(*task.dueDate))
                continue;
            pick(Source::task, &task, *task.dueDate, cuts_.hasTime(*task.dueDate), false);
        }
    }

    void addMemories(const std::vector<HomeTimeSources::Memory>& memories,
                     const std::vector<HomeTimeSources::Event>& events)
    {
        QSet<QString> linked;
        for (const auto& event : events) {
            if (event.memoryId)
                linked.insert(*event.memoryId);
        }
        for (const auto& memory : memories) {
            if (linked.contains(memory.id) || !memory.date || !cuts_.contains(*memory.date))
                continue;
            pick(Source::memory, &memory, *memory.date, true, false);
        }
    }

    void addEvents(const std::vector<HomeTimeSources::Event>& events, bool showOtherEvents)
    {
        for (const auto& event : events) {
            if (meetingEvents_.contains(event.id))
                continue;
            const Timestamp start = effectiveStart(event, calendar_);
            if (!cuts_.contains(start) || (!event.memoryId && !showOtherEvents))
                continue;
            pick(Source::event, &event, start, !event.isAllDay, !event.memoryId);
        }
    }

    std::vector<HomeTimeDay> days() &&
    {
        std::vector<RankedIndex> order;
        order.reserve(picks_.size());
        std::vector<std::size_t> counts(cuts_.starts().size());
        for (std::size_t i = 0; i < picks_.size(); ++i) {
            order.emplace_back(picks_[i].rank, i);
            ++counts[picks_[i].day];
        }
        sortByRank(order);
        std::vector<HomeTimeDay> days;
        days.reserve(counts.size());
        for (std::size_t day = 0; day < counts.size(); ++day) {
            days.push_back(HomeTimeDay{cuts_.starts()[day], {}});
            days.back().items.reserve(counts[day]);
        }
        for (const auto& [rank, index] : order)
            days[picks_[index].day].items.push_back(make(picks_[index]));
        return days;
    }

private:
    enum class Source { thread, meeting, task, memory, event };

    // A source the window shows, with the key of its place packed into one rank: its day, timed
    // first, subdued events after the others, then its time within the window. Equal ranks keep
    // the order of picking.
    struct Pick {
        std::uint64_t rank;
        std::size_t day;
        Timestamp start;
        bool hasTime;
        Source source;
        const void* from;
    };

    void pick(Source source, const void* from, Timestamp start, bool hasTime, bool subdued)
    {
        const std::uint64_t day = cuts_.dayOf(start);
        const auto since = static_cast<std::uint64_t>((start - cuts_.starts().front()).count());
        const std::uint64_t rank = day << (timeBits + 2) | std::uint64_t(!hasTime) << (timeBits + 1)
                                 | std::uint64_t(subdued) << timeBits | since;
        picks_.push_back({rank, day, start, hasTime, source, from});
    }

    bool addMeeting(const HomeTimeSources::Thread& thread)
    {
        if (!thread.nextMeeting)
            return false;
        const ThreadNextMeeting& meeting = *thread.nextMeeting;
        const auto start = parseServerDate(meeting.start);
        if (!start || !cuts_.contains(*start))
            return false;
        meetingEvents_.insert(meeting.eventId);
        pick(Source::meeting, &thread, *start, true, false);
        return true;
    }

    HomeTimeItem make(const Pick& pick)
    {
        switch (pick.source) {
        case Source::thread:
        case Source::meeting:
            return threadItem(*static_cast<const HomeTimeSources::Thread*>(pick.from), pick);
        case Source::task:
            return taskItem(*static_cast<const HomeTimeSources::Task*>(pick.from), pick);
        case Source::memory:
            return memoryItem(*static_cast<const HomeTimeSources::Memory*>(pick.from), pick);
        case Source::event:
            break;
        }
        return eventItem(*static_cast<const HomeTimeSources::Event*>(pick.from), pick);
    }

    static HomeTimeItem threadItem(const HomeTimeSources::Thread& thread, const Pick& pick)
    {
        HomeTimeItem item{prefixedId(QLatin1StringView("thread:"), thread.id), HomeTimeItem::Kind::thread,
                          threadTitle(thread.subject), pick.start, std::nullopt, pick.hasTime, false,
                          {HomeTimeItem::Target::Kind::thread, thread.id, {}}, std::nullopt};
        if (pick.source == Source::meeting) {
            const ThreadNextMeeting& meeting = *thread.nextMeeting;
            item.end = laterEnd(meeting.end, pick.start);
            item.detail = meeting.title.isEmpty() ? QStringLiteral("Next meeting") : meeting.title;
        }
        return item;
    }

    static HomeTimeItem taskItem(const HomeTimeSources::Task& task, const Pick& pick)
    {
        return {prefixedId(QLatin1StringView("action:"), task.id), HomeTimeItem::Kind::action, task.title,
                pick.start, std::nullopt, pick.hasTime, false, {HomeTimeItem::Target::Kind::task, task.id, {}},
                QStringLiteral("Due")};
    }

    static HomeTimeItem memoryItem(const HomeTimeSources::Memory& memory, const Pick& pick)
    {
        return {prefixedId(QLatin1StringView("memory:"), memory.id), HomeTimeItem::Kind::memory, memory.title,
                pick.start, memoryEnd(memory), true, false, {HomeTimeItem::Target::Kind::memory, memory.id, {}},
                std::nullopt};
    }

    HomeTimeItem eventItem(const HomeTimeSources::Event& event, const Pick& pick)
    {
        HomeTimeItem item{prefixedId(QLatin1StringView("event:"), event.id), HomeTimeItem::Kind::event, event.title,
                          pick.start, event.isAllDay ? std::nullopt : laterEnd(event.end, event.start),
                          !event.isAllDay, !event.memoryId, {}, std::nullopt};
        if (event.memoryId) {
            item.kind = HomeTimeItem::Kind::memory;
            item.target = {HomeTimeItem::Target::Kind::memory, *event.memoryId, {}};
        } else {
            const bool usable = event.url && ExternalLinks::isOpenable(*event.url);
            item.target = {HomeTimeItem::Target::Kind::provider, {}, usable ? *event.url : dayPage(event.start)};
        }
        return item;
    }

    // The web calendar's page of the instant's day, made once per day of the window.
    QUrl dayPage(Timestamp instant)
    {
        if (!cuts_.contains(instant))
            return googleCalendarURL(HomeTimeGrain::day, instant, calendar_);
        const std::size_t day = cuts_.dayOf(instant);
        if (dayPages_.size() <= day)
            dayPages_.resize(cuts_.starts().size());
        if (dayPages_[day].isEmpty())
            dayPages_[day] = googleCalendarURL(HomeTimeGrain::day, cuts_.starts()[day], calendar_);
        return dayPages_[day];
    }

    static std::optional<Timestamp> memoryEnd(const HomeTimeSources::Memory& memory)
    {
        const double seconds = memory.durationSeconds.value_or(0);
        // NaN fails the first test.
        if (!(seconds > 0) || seconds > longestDurationSeconds)
            return std::nullopt;
        return *memory.date + microseconds(static_cast<std::int64_t>(seconds * 1e6));
    }

    const DayCuts& cuts_;
    const UserCalendar& calendar_;
    QSet<QString> meetingEvents_;
    std::vector<QUrl> dayPages_;
    std::vector<Pick> picks_;
};

} // namespace

HomeTimeWindow interval(HomeTimeGrain grain, Timestamp anchor, const UserCalendar& calendar)
{
    const QDate first = firstDayOf(grain, calendar.day(anchor));
    return {startOnOrAfter(first, calendar), startOnOrAfter(first.addDays(dayCount(grain)), calendar)};
}

std::vector<HomeTimeDay> buildDays(const HomeTimeSources& sources, HomeTimeGrain grain, Timestamp anchor,
                                   const UserCalendar& calendar, bool showOtherEvents)
{
    const DayCuts cuts(grain, anchor, calendar);
    ItemBuilder builder(cuts, calendar);
    builder.reserve(sources.threads.size() + sources.tasks.size() + sources.memories.size() + sources.events.size());
    builder.addThreads(sources.threads);
    builder.addTasks(sources.tasks);
    builder.addMemories(sources.memories, sources.events);
    builder.addEvents(sources.events, showOtherEvents);
    return std::move(builder).days();
}

bool hasTimeOfDay(Timestamp instant, const UserCalendar& calendar)
{
    const QTime time = timestamp::toQDateTime(instant).toTimeZone(calendar.zone).time();
    return time.hour() != 0 || time.minute() != 0 || time.second() != 0;
}

QUrl googleCalendarURL(HomeTimeGrain grain, Timestamp instant, const UserCalendar& calendar)
{
    const QDate day = calendar.day(instant);
    return QUrl(QString::fromLatin1(googleCalendarBase) + home_time_grain::toRaw(grain)
                + QStringLiteral("/%1/%2/%3").arg(day.year()).arg(day.month()).arg(day.day()));
}

std::optional<HomeTimeSources::Event> event(const CalendarWindowEvent& event)
{
    const auto start = parseServerDate(event.start);
    if (!start)
        return std::nullopt;
    std::optional<QUrl> url;
    if (event.url) {
        const QUrl address(*event.url, QUrl::StrictMode);
        if (ExternalLinks::isOpenable(address))
            url = address;
    }
    return HomeTimeSources::Event{event.id, event.title, *start,
                                  event.end ? parseServerDate(*event.end) : std::nullopt,
                                  event.isAllDay, std::move(url), event.memoryId};
}

bool isClosedTaskStatus(const QString& status)
{
    static const QSet<QString> closed{QStringLiteral("DONE"), QStringLiteral("CANCELLED"), QStringLiteral("COMPLETED")};
    return closed.contains(status.toUpper());
}

} // namespace home_time

} // namespace keldra
