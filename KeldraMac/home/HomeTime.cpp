#include "home/HomeTime.h"

#include "api/models/CalendarWindowEvent.h"
#include "core/ServerDate.h"
#include "home/UserCalendar.h"
#include "ui/ExternalLinks.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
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

    // Whether the instant, on the given day of the build, reads other than 00:00:00.
    bool hasTime(Timestamp instant, std::size_t day) const
    {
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
template <std::size_t N>
QString prefixedId(const char16_t (&prefix)[N], QStringView id)
{
    constexpr qsizetype length = N - 1;
    QString result(length + id.size(), Qt::Uninitialized);
    QChar* out = result.data();
    std::memcpy(out, prefix, length * sizeof(char16_t));
    std::copy(id.cbegin(), id.cend(), out + length);
    return result;
}

QStringView threadTitle(const QString& subject)
{
    return subject.isEmpty() ? QStringView(u"Untitled Thread") : QStringView(subject);
}

// An all-day event's day is its start's date in UTC, begun in the user's zone.
Timestamp effectiveStart(const HomeTimeSources::Event& event, const UserCalendar& calendar)
{
    if (!event.isAllDay)
        return event.start;
    const QDate utcDay = timestamp::toQDateTime(event.start).date();
    return calendar.startOfDay(utcDay).value_or(event.start);
}

} // namespace

// Lays out entries' texts in a block shared by the entries of one build, and makes entries over it.
class ItemMaker {
public:
    // The texts of one entry, as laid out in a block shared by the entries of one build.
    struct Texts {
        QStringView title;
        QStringView sourceId;
        // None when the target's id is the source's.
        std::optional<QStringView> targetId;
        std::optional<QStringView> detail;
    };

    // What an entry is besides its texts.
    struct Shape {
        HomeTimeItem::Kind sourceKind;
        HomeTimeItem::Kind kind;
        Timestamp start;
        std::optional<Timestamp> end;
        bool hasTime;
        bool subdued;
        HomeTimeItem::Target::Kind targetKind;
        std::optional<QUrl> page;
    };

    static std::size_t length(const Texts& texts)
    {
        return texts.title.size() + texts.sourceId.size() + (texts.targetId ? texts.targetId->size() : 0)
             + (texts.detail ? texts.detail->size() : 0);
    }

    // Writes the texts one after another; returns the end of what was written.
    static QChar* write(QChar* out, const Texts& texts)
    {
        const auto add = [&](QStringView text) { out = std::copy(text.begin(), text.end(), out); };
        add(texts.title);
        add(texts.sourceId);
        if (texts.targetId)
            add(*texts.targetId);
        if (texts.detail)
            add(*texts.detail);
        return out;
    }

    // An entry over texts appended to the block at `at`.
    static HomeTimeItem make(const QString& block, std::uint32_t at, const Texts& texts, Shape&& shape)
    {
        HomeTimeItem item(block);
        item.start_ = shape.start;
        item.end_ = shape.end.value_or(Timestamp{});
        if (shape.page)
            item.page_ = std::move(*shape.page);
        item.at_ = at;
        item.titleLength_ = length(texts.title);
        item.sourceIdLength_ = length(texts.sourceId);
        item.targetIdLength_ = texts.targetId ? length(*texts.targetId) : 0;
        item.detailLength_ = texts.detail ? length(*texts.detail) : 0;
        item.kind_ = shape.kind;
        item.sourceKind_ = shape.sourceKind;
        item.targetKind_ = shape.targetKind;
        item.flags_ = (shape.hasTime ? HomeTimeItem::hasTimeFlag : 0) | (shape.subdued ? HomeTimeItem::subduedFlag : 0)
                    | (shape.end ? HomeTimeItem::hasEndFlag : 0) | (texts.detail ? HomeTimeItem::hasDetailFlag : 0)
                    | (texts.targetId ? 0 : HomeTimeItem::targetIsSourceFlag);
        return item;
    }

private:
    static std::uint32_t length(QStringView text) { return static_cast<std::uint32_t>(text.size()); }
};

namespace {

// The bits of a pick's rank: a week spans far fewer than 2^41 microseconds, under the subdued
// and untimed flags and the day (at most seven, three bits).
constexpr int timeBits = 41;
constexpr int rankBits = timeBits + 5;

// A source the window shows, with the key of its place packed into one rank: its day, timed
// first, subdued events after the others, then its time within the window. The rank holds the
// item's day, start and timing too, so that a pick stays two words and is sorted as it is.
struct Pick {
    enum class Source : std::uint8_t { thread, meeting, task, memory, event };
    // Below the source's index, which leaves 2^29 sources a list.
    static constexpr int sourceBits = 3;

    std::uint64_t rank;
    std::uint32_t reference;
    // Where the item's texts begin in the build's block.
    std::uint32_t textAt;

    Source source() const { return Source(reference & ((1u << sourceBits) - 1)); }
    std::size_t index() const { return reference >> sourceBits; }
    std::size_t day() const { return rank >> (timeBits + 2); }
    bool hasTime() const { return !(rank >> (timeBits + 1) & 1); }
    bool subdued() const { return rank >> timeBits & 1; }
    microseconds sinceWindowStart() const { return microseconds(rank & ((std::uint64_t(1) << timeBits) - 1)); }
};

// A stable radix sort by rank: a few linear passes in place of a comparison sort's log n rounds,
// which cost a week's build more than making its items. Ties keep their order.
void sortByRank(std::vector<Pick>& picks)
{
    constexpr int digitBits = 12;
    constexpr std::uint64_t digitMask = (std::uint64_t(1) << digitBits) - 1;
    std::vector<Pick> sorted(picks.size());
    std::vector<std::uint32_t> next(digitMask + 2);
    for (int shift = 0; shift < rankBits; shift += digitBits) {
        std::fill(next.begin(), next.end(), 0);
        for (const Pick& pick : picks)
            ++next[((pick.rank >> shift) & digitMask) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        for (const Pick& pick : picks)
            sorted[next[(pick.rank >> shift) & digitMask]++] = pick;
        picks.swap(sorted);
    }
}

// Picks each source the window shows with its place in the display order, copying its texts into
// one block while the source is at hand, then makes the items once, in place in their days.
class ItemBuilder {
public:
    ItemBuilder(const HomeTimeSources& sources, const DayCuts& cuts, const UserCalendar& calendar)
        : sources_(sources), cuts_(cuts), calendar_(calendar), counts_(cuts.starts().size())
    {
        picks_.reserve(sources.threads.size() + sources.tasks.size() + sources.memories.size() + sources.events.size());
    }

    void addThreads()
    {
        for (std::size_t i = 0; i < sources_.threads.size(); ++i) {
            const auto& thread = sources_.threads[i];
            if (!addMeeting(thread, i) && thread.date && cuts_.contains(*thread.date))
                pickDated(Source::thread, i, *thread.date);
        }
    }

    void addTasks()
    {
        for (std::size_t i = 0; i < sources_.tasks.size(); ++i) {
            const auto& task = sources_.tasks[i];
            if (isClosedTaskStatus(task.status) || !task.dueDate || !cuts_.contains(*task.dueDate))
                continue;
            pickDated(Source::task, i, *task.dueDate);
        }
    }

    void addMemories()
    {
        QSet<QString> linked;
        for (const auto& event : sources_.events) {
            if (event.memoryId)
                linked.insert(*event.memoryId);
        }
        for (std::size_t i = 0; i < sources_.memories.size(); ++i) {
            const auto& memory = sources_.memories[i];
            if (linked.contains(memory.id) || !memory.date || !cuts_.contains(*memory.date))
                continue;
            pick(Source::memory, i, *memory.date, cuts_.dayOf(*memory.date), true, false);
        }
    }

    void addEvents(bool showOtherEvents)
    {
        for (std::size_t i = 0; i < sources_.events.size(); ++i) {
            const auto& event = sources_.events[i];
            if (meetingEvents_.contains(event.id))
                continue;
            const Timestamp start = effectiveStart(event, calendar_);
            if (!cuts_.contains(start) || (!event.memoryId && !showOtherEvents))
                continue;
            pick(Source::event, i, start, cuts_.dayOf(start), !event.isAllDay, !event.memoryId);
        }
    }

    std::vector<HomeTimeDay> days() &&
    {
        writeTexts();
        sortByRank(picks_);
        std::vector<HomeTimeDay> days;
        days.reserve(counts_.size());
        for (std::size_t day = 0; day < counts_.size(); ++day) {
            days.push_back(HomeTimeDay{cuts_.starts()[day], {}});
            days.back().items.reserve(counts_[day]);
        }
        for (const Pick& pick : picks_)
            days[pick.day()].items.push_back(make(pick));
        return days;
    }

private:
    using Source = Pick::Source;
    using Kind = HomeTimeItem::Kind;
    using TargetKind = HomeTimeItem::Target::Kind;

    // A source whose time of day decides whether it is timed.
    void pickDated(Source source, std::size_t index, Timestamp start)
    {
        const std::size_t day = cuts_.dayOf(start);
        pick(source, index, start, day, cuts_.hasTime(start, day), false);
    }

    void pick(Source source, std::size_t index, Timestamp start, std::size_t day, bool hasTime, bool subdued)
    {
        const auto since = static_cast<std::uint64_t>((start - cuts_.starts().front()).count());
        const std::uint64_t rank = std::uint64_t(day) << (timeBits + 2) | std::uint64_t(!hasTime) << (timeBits + 1)
                                 | std::uint64_t(subdued) << timeBits | since;
        const auto reference = static_cast<std::uint32_t>(index << Pick::sourceBits | std::size_t(source));
        picks_.push_back({rank, reference, 0});
        textLength_ += ItemMaker::length(texts(picks_.back()));
        ++counts_[day];
    }

    bool addMeeting(const HomeTimeSources::Thread& thread, std::size_t index)
    {
        if (!thread.nextMeeting)
            return false;
        const ThreadNextMeeting& meeting = *thread.nextMeeting;
        const auto start = parseServerDate(meeting.start);
        if (!start || !cuts_.contains(*start))
            return false;
        meetingEvents_.insert(meeting.eventId);
        pick(Source::meeting, index, *start, cuts_.dayOf(*start), true, false);
        return true;
    }

    // Each picked source's texts, in the order of the sources, read as they were while picking.
    void writeTexts()
    {
        texts_ = QString(static_cast<qsizetype>(textLength_), Qt::Uninitialized);
        QChar* const begin = texts_.data();
        QChar* out = begin;
        for (Pick& pick : picks_) {
            pick.textAt = static_cast<std::uint32_t>(out - begin);
            out = ItemMaker::write(out, texts(pick));
        }
    }

    ItemMaker::Texts texts(const Pick& pick) const
    {
        switch (pick.source()) {
        case Source::thread:
        case Source::meeting: {
            const auto& thread = sources_.threads[pick.index()];
            if (pick.source() == Source::thread)
                return {threadTitle(thread.subject), thread.id, std::nullopt, std::nullopt};
            const QString& title = thread.nextMeeting->title;
            return {threadTitle(thread.subject), thread.id, std::nullopt,
                    title.isEmpty() ? QStringView(u"Next meeting") : QStringView(title)};
        }
        case Source::task: {
            const auto& task = sources_.tasks[pick.index()];
            return {task.title, task.id, std::nullopt, QStringView(u"Due")};
        }
        case Source::memory: {
            const auto& memory = sources_.memories[pick.index()];
            return {memory.title, memory.id, std::nullopt, std::nullopt};
        }
        case Source::event:
            break;
        }
        const auto& event = sources_.events[pick.index()];
        // A provider page has no id.
        return {event.title, event.id, event.memoryId ? QStringView(*event.memoryId) : QStringView(), std::nullopt};
    }

    HomeTimeItem make(const Pick& pick)
    {
        const Timestamp start = cuts_.starts().front() + pick.sinceWindowStart();
        ItemMaker::Shape shape{Kind::thread, Kind::thread, start, std::nullopt, pick.hasTime(), pick.subdued(), TargetKind::thread, std::nullopt};
        switch (pick.source()) {
        case Source::meeting:
            shape.end = laterEnd(sources_.threads[pick.index()].nextMeeting->end, start);
            break;
        case Source::thread:
            break;
        case Source::task:
            shape.sourceKind = shape.kind = Kind::action;
            shape.targetKind = TargetKind::task;
            break;
        case Source::memory:
            shape.sourceKind = shape.kind = Kind::memory;
            shape.targetKind = TargetKind::memory;
            shape.end = memoryEnd(sources_.memories[pick.index()]);
            break;
        case Source::event:
            eventShape(sources_.events[pick.index()], shape);
            break;
        }
        return ItemMaker::make(texts_, pick.textAt, texts(pick), std::move(shape));
    }

    void eventShape(const HomeTimeSources::Event& event, ItemMaker::Shape& shape)
    {
        shape.sourceKind = Kind::event;
        shape.end = event.isAllDay ? std::nullopt : laterEnd(event.end, event.start);
        if (event.memoryId) {
            shape.kind = Kind::memory;
            shape.targetKind = TargetKind::memory;
            return;
        }
        shape.kind = Kind::event;
        shape.targetKind = TargetKind::provider;
        const bool usable = event.url && ExternalLinks::isOpenable(*event.url);
        shape.page = usable ? *event.url : dayPage(event.start);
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

    const HomeTimeSources& sources_;
    const DayCuts& cuts_;
    const UserCalendar& calendar_;
    QSet<QString> meetingEvents_;
    std::vector<QUrl> dayPages_;
    std::vector<Pick> picks_;
    std::vector<std::size_t> counts_;
    std::size_t textLength_ = 0;
    // The items' texts, in the order of their sources.
    QString texts_;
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
    ItemBuilder builder(sources, cuts, calendar);
    builder.addThreads();
    builder.addTasks();
    builder.addMemories();
    builder.addEvents(showOtherEvents);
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

HomeTimeItem::HomeTimeItem(const Source& source, Kind kind, const QString& title, Timestamp start,
                           std::optional<Timestamp> end, bool hasTime, bool subdued, const Target& target,
                           const std::optional<QString>& detail)
{
    home_time::ItemMaker::Texts texts{title, source.id, std::nullopt, std::nullopt};
    if (target.id != source.id)
        texts.targetId.emplace(target.id);
    if (detail)
        texts.detail.emplace(*detail);
    QString block(static_cast<qsizetype>(home_time::ItemMaker::length(texts)), Qt::Uninitialized);
    home_time::ItemMaker::write(block.data(), texts);
    *this = home_time::ItemMaker::make(block, 0, texts, {source.kind, kind, start, end, hasTime, subdued, target.kind, target.url});
}

QString HomeTimeItem::id() const
{
    switch (sourceKind_) {
    case Kind::thread:
        return home_time::prefixedId(u"thread:", sourceIdText());
    case Kind::action:
        return home_time::prefixedId(u"action:", sourceIdText());
    case Kind::memory:
        return home_time::prefixedId(u"memory:", sourceIdText());
    case Kind::event:
        return home_time::prefixedId(u"event:", sourceIdText());
    }
    return sourceIdText().toString();
}

HomeTimeItem::Source HomeTimeItem::source() const
{
    return {sourceKind_, sourceIdText().toString()};
}

QString HomeTimeItem::title() const
{
    return titleText().toString();
}

std::optional<Timestamp> HomeTimeItem::end() const
{
    return flags_ & hasEndFlag ? std::optional(end_) : std::nullopt;
}

HomeTimeItem::Target HomeTimeItem::target() const
{
    return {targetKind_, targetIdText().toString(), page_};
}

std::optional<QString> HomeTimeItem::detail() const
{
    return flags_ & hasDetailFlag ? std::optional(detailText().toString()) : std::nullopt;
}

bool HomeTimeItem::operator==(const HomeTimeItem& other) const
{
    constexpr std::uint8_t fieldFlags = hasTimeFlag | subduedFlag | hasEndFlag | hasDetailFlag;
    return kind_ == other.kind_ && sourceKind_ == other.sourceKind_ && targetKind_ == other.targetKind_
        && (flags_ & fieldFlags) == (other.flags_ & fieldFlags) && start_ == other.start_ && end() == other.end()
        && page_ == other.page_ && titleText() == other.titleText() && sourceIdText() == other.sourceIdText()
        && targetIdText() == other.targetIdText() && detailText() == other.detailText();
}

QStringView HomeTimeItem::targetIdText() const
{
    if (flags_ & targetIsSourceFlag)
        return sourceIdText();
    return text(at_ + titleLength_ + sourceIdLength_, targetIdLength_);
}

QStringView HomeTimeItem::detailText() const
{
    const std::uint32_t targetId = flags_ & targetIsSourceFlag ? 0 : targetIdLength_;
    return text(at_ + titleLength_ + sourceIdLength_ + targetId, detailLength_);
}

} // namespace keldra
