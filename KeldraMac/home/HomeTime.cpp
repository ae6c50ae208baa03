#include "home/HomeTime.h"

#include "api/models/CalendarWindowEvent.h"
#include "core/ServerDate.h"
#include "home/UserCalendar.h"
#include "ui/ExternalLinks.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <array>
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

    // What an entry is besides its texts, start and page.
    struct Shape {
        HomeTimeItem::Kind sourceKind = HomeTimeItem::Kind::thread;
        HomeTimeItem::Kind kind = HomeTimeItem::Kind::thread;
        std::optional<Timestamp> end;
        bool hasTime = false;
        bool subdued = false;
        HomeTimeItem::Target::Kind targetKind = HomeTimeItem::Target::Kind::thread;
    };

    using Layout = HomeTimeItem::Layout;

    static std::size_t length(const Texts& texts)
    {
        return texts.title.size() + texts.sourceId.size() + (texts.targetId ? texts.targetId->size() : 0)
             + (texts.detail ? texts.detail->size() : 0);
    }

    // Hands the texts to `add` in the order they are laid out.
    template <typename Add>
    static void forEach(const Texts& texts, Add&& add)
    {
        add(texts.title);
        add(texts.sourceId);
        if (texts.targetId)
            add(*texts.targetId);
        if (texts.detail)
            add(*texts.detail);
    }

    // Writes the texts one after another; returns the end of what was written.
    static QChar* write(QChar* out, const Texts& texts)
    {
        forEach(texts, [&](QStringView text) { out = std::copy(text.begin(), text.end(), out); });
        return out;
    }

    static Layout layout(std::uint32_t at, const Texts& texts, const Shape& shape)
    {
        Layout layout;
        layout.end = shape.end.value_or(Timestamp{});
        layout.at = at;
        layout.titleLength = length(texts.title);
        layout.sourceIdLength = length(texts.sourceId);
        layout.targetIdLength = texts.targetId ? length(*texts.targetId) : 0;
        layout.detailLength = texts.detail ? length(*texts.detail) : 0;
        layout.kind = shape.kind;
        layout.sourceKind = shape.sourceKind;
        layout.targetKind = shape.targetKind;
        layout.flags = (shape.hasTime ? HomeTimeItem::hasTimeFlag : 0) | (shape.subdued ? HomeTimeItem::subduedFlag : 0)
                     | (shape.end ? HomeTimeItem::hasEndFlag : 0) | (texts.detail ? HomeTimeItem::hasDetailFlag : 0)
                     | (texts.targetId ? 0 : HomeTimeItem::targetIsSourceFlag);
        return layout;
    }

    static HomeTimeItem make(const QString& block, Timestamp start, const Layout& layout, const QUrl& page)
    {
        HomeTimeItem item(block);
        item.start_ = start;
        item.page_ = page;
        item.layout_ = layout;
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
// item's day and start too, so that a pick stays two words and is sorted as it is.
struct Pick {
    std::uint64_t rank;
    // The pick's note among the build's, in the order of the sources.
    std::uint32_t note;

    std::size_t day() const { return rank >> (timeBits + 2); }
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

// Picks each source the window shows with its place in the display order, noting its texts in one
// block and its layout while the source is at hand, then makes the items once, in place in their
// days, from the layouts alone: in display order the sources lie scattered.
class ItemBuilder {
public:
    ItemBuilder(const HomeTimeSources& sources, const DayCuts& cuts, const UserCalendar& calendar)
        : sources_(sources), cuts_(cuts), calendar_(calendar), counts_(cuts.starts().size())
    {
        const std::size_t count = sources.threads.size() + sources.tasks.size() + sources.memories.size() + sources.events.size();
        picks_.reserve(count);
        notes_.reserve(count);
    }

    void addThreads()
    {
        for (const auto& thread : sources_.threads) {
            if (addMeeting(thread) || !thread.date || !cuts_.contains(*thread.date))
                continue;
            Shape shape;
            pickDated(*thread.date, {threadTitle(thread.subject), thread.id, std::nullopt, std::nullopt}, shape);
        }
    }

    void addTasks()
    {
        for (const auto& task : sources_.tasks) {
            if (isClosedTaskStatus(task.status) || !task.dueDate || !cuts_.contains(*task.dueDate))
                continue;
            Shape shape;
            shape.sourceKind = shape.kind = Kind::action;
            shape.targetKind = TargetKind::task;
            pickDated(*task.dueDate, {task.title, task.id, std::nullopt, QStringView(u"Due")}, shape);
        }
    }

    void addMemories()
    {
        QSet<QString> linked;
        for (const auto& event : sources_.events) {
            if (event.memoryId)
                linked.insert(*event.memoryId);
        }
        for (const auto& memory : sources_.memories) {
            if (linked.contains(memory.id) || !memory.date || !cuts_.contains(*memory.date))
                continue;
            Shape shape;
            shape.sourceKind = shape.kind = Kind::memory;
            shape.targetKind = TargetKind::memory;
            shape.end = memoryEnd(memory);
            shape.hasTime = true;
            pick(*memory.date, cuts_.dayOf(*memory.date), {memory.title, memory.id, std::nullopt, std::nullopt}, shape);
        }
    }

    void addEvents(bool showOtherEvents)
    {
        for (const auto& event : sources_.events) {
            if (meetingEvents_.contains(event.id))
                continue;
            const Timestamp start = effectiveStart(event, calendar_);
            if (!cuts_.contains(start) || (!event.memoryId && !showOtherEvents))
                continue;
            addEvent(event, start);
        }
    }

    std::vector<HomeTimeDay> days() &&
    {
        writePendingTexts();
        texts_.truncate(textsUsed_);
        sortByRank(picks_);
        std::vector<HomeTimeDay> days;
        days.reserve(counts_.size());
        for (std::size_t day = 0; day < counts_.size(); ++day) {
            days.push_back(HomeTimeDay{cuts_.starts()[day], {}});
            days.back().items.reserve(counts_[day]);
        }
        const QUrl noPage;
        // In display order the notes lie scattered: each is asked for a few items ahead.
        constexpr std::size_t ahead = 8;
        for (std::size_t i = 0; i < picks_.size(); ++i) {
            if (i + ahead < picks_.size())
                __builtin_prefetch(&notes_[picks_[i + ahead].note]);
            const Pick& pick = picks_[i];
            const Note& note = notes_[pick.note];
            const QUrl& page = note.page < 0 ? noPage : pages_[std::size_t(note.page)];
            days[pick.day()].items.push_back(
                ItemMaker::make(texts_, cuts_.starts().front() + pick.sinceWindowStart(), note.layout, page));
        }
        return days;
    }

private:
    using Kind = HomeTimeItem::Kind;
    using TargetKind = HomeTimeItem::Target::Kind;
    using Shape = ItemMaker::Shape;

    // A picked source's item but its start, noted while the source is at hand; its page is the
    // build's page of a provider target, none below zero.
    struct Note {
        ItemMaker::Layout layout;
        std::int32_t page;
    };

    // A source whose time of day decides whether it is timed.
    void pickDated(Timestamp start, const ItemMaker::Texts& texts, Shape& shape)
    {
        const std::size_t day = cuts_.dayOf(start);
        shape.hasTime = cuts_.hasTime(start, day);
        pick(start, day, texts, shape);
    }

    void pick(Timestamp start, std::size_t day, const ItemMaker::Texts& texts, const Shape& shape,
              std::int32_t page = -1)
    {
        const auto since = static_cast<std::uint64_t>((start - cuts_.starts().front()).count());
        const std::uint64_t rank = std::uint64_t(day) << (timeBits + 2) | std::uint64_t(!shape.hasTime) << (timeBits + 1)
                                 | std::uint64_t(shape.subdued) << timeBits | since;
        picks_.push_back({rank, static_cast<std::uint32_t>(notes_.size())});
        notes_.push_back({ItemMaker::layout(appendTexts(texts), texts, shape), page});
        ++counts_[day];
    }

    // Places the texts at the end of the block, which doubles when full; returns where they begin.
    // A source's characters mostly miss the caches: they are asked for now and copied a few picks
    // later, so that the wait overlaps those picks rather than stalling this one.
    std::uint32_t appendTexts(const ItemMaker::Texts& texts)
    {
        const auto length = static_cast<qsizetype>(ItemMaker::length(texts));
        if (textsUsed_ + length > texts_.size())
            texts_.resize(std::max(2 * texts_.size(), std::max<qsizetype>(textsUsed_ + length, 4096)));
        const auto at = static_cast<std::uint32_t>(textsUsed_);
        textsUsed_ += length;
        ItemMaker::forEach(texts, [](QStringView text) { __builtin_prefetch(text.data()); });
        PendingTexts& slot = pendingTexts_[placedTexts_++ % pendingTexts_.size()];
        if (placedTexts_ > pendingTexts_.size())
            ItemMaker::write(texts_.data() + slot.at, slot.texts);
        slot = {at, texts};
        return at;
    }

    // Writes the texts still waiting, in the order they were placed.
    void writePendingTexts()
    {
        const std::size_t waiting = std::min(placedTexts_, pendingTexts_.size());
        for (std::size_t i = placedTexts_ - waiting; i < placedTexts_; ++i) {
            const PendingTexts& slot = pendingTexts_[i % pendingTexts_.size()];
            ItemMaker::write(texts_.data() + slot.at, slot.texts);
        }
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
        Shape shape;
        shape.end = laterEnd(meeting.end, *start);
        shape.hasTime = true;
        const QString& title = meeting.title;
        pick(*start, cuts_.dayOf(*start),
             {threadTitle(thread.subject), thread.id, std::nullopt,
              title.isEmpty() ? QStringView(u"Next meeting") : QStringView(title)},
             shape);
        return true;
    }

    void addEvent(const HomeTimeSources::Event& event, Timestamp start)
    {
        Shape shape;
        shape.sourceKind = Kind::event;
        shape.end = event.isAllDay ? std::nullopt : laterEnd(event.end, event.start);
        shape.hasTime = !event.isAllDay;
        shape.subdued = !event.memoryId;
        // A provider page has no id.
        const ItemMaker::Texts texts{event.title, event.id, event.memoryId ? QStringView(*event.memoryId) : QStringView(),
                                     std::nullopt};
        if (event.memoryId) {
            shape.kind = Kind::memory;
            shape.targetKind = TargetKind::memory;
            pick(start, cuts_.dayOf(start), texts, shape);
            return;
        }
        shape.kind = Kind::event;
        shape.targetKind = TargetKind::provider;
        const bool usable = event.url && ExternalLinks::isOpenable(*event.url);
        pick(start, cuts_.dayOf(start), texts, shape, usable ? addPage(*event.url) : dayPage(event.start));
    }

    std::int32_t addPage(const QUrl& page)
    {
        pages_.push_back(page);
        return static_cast<std::int32_t>(pages_.size() - 1);
    }

    // The web calendar's page of the instant's day, made once per day of the window.
    std::int32_t dayPage(Timestamp instant)
    {
        if (!cuts_.contains(instant))
            return addPage(googleCalendarURL(HomeTimeGrain::day, instant, calendar_));
        const std::size_t day = cuts_.dayOf(instant);
        if (dayPages_.size() <= day)
            dayPages_.resize(cuts_.starts().size(), -1);
        if (dayPages_[day] < 0)
            dayPages_[day] = addPage(googleCalendarURL(HomeTimeGrain::day, cuts_.starts()[day], calendar_));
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
    std::vector<QUrl> pages_;
    std::vector<std::int32_t> dayPages_;
    std::vector<Pick> picks_;
    std::vector<Note> notes_;
    std::vector<std::size_t> counts_;
    // Texts placed in the block but not yet written, by the count placed before them.
    struct PendingTexts {
        std::uint32_t at = 0;
        ItemMaker::Texts texts;
    };

    // The items' texts, in the order of their sources; the first `textsUsed_` characters are
    // placed, all but the last few written.
    QString texts_;
    qsizetype textsUsed_ = 0;
    std::array<PendingTexts, 8> pendingTexts_;
    std::size_t placedTexts_ = 0;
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
    using home_time::ItemMaker;
    ItemMaker::Texts texts{title, source.id, std::nullopt, std::nullopt};
    if (target.id != source.id)
        texts.targetId.emplace(target.id);
    if (detail)
        texts.detail.emplace(*detail);
    QString block(static_cast<qsizetype>(ItemMaker::length(texts)), Qt::Uninitialized);
    ItemMaker::write(block.data(), texts);
    const ItemMaker::Layout layout = ItemMaker::layout(0, texts, {source.kind, kind, end, hasTime, subdued, target.kind});
    *this = ItemMaker::make(block, start, layout, target.url);
}

QString HomeTimeItem::id() const
{
    switch (layout_.sourceKind) {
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
    return {layout_.sourceKind, sourceIdText().toString()};
}

QString HomeTimeItem::title() const
{
    return titleText().toString();
}

std::optional<Timestamp> HomeTimeItem::end() const
{
    return layout_.flags & hasEndFlag ? std::optional(layout_.end) : std::nullopt;
}

HomeTimeItem::Target HomeTimeItem::target() const
{
    return {layout_.targetKind, targetIdText().toString(), page_};
}

std::optional<QString> HomeTimeItem::detail() const
{
    return layout_.flags & hasDetailFlag ? std::optional(detailText().toString()) : std::nullopt;
}

bool HomeTimeItem::operator==(const HomeTimeItem& other) const
{
    constexpr std::uint8_t fieldFlags = hasTimeFlag | subduedFlag | hasEndFlag | hasDetailFlag;
    return layout_.kind == other.layout_.kind && layout_.sourceKind == other.layout_.sourceKind
        && layout_.targetKind == other.layout_.targetKind && (layout_.flags & fieldFlags) == (other.layout_.flags & fieldFlags)
        && start_ == other.start_ && end() == other.end()
        && page_ == other.page_ && titleText() == other.titleText() && sourceIdText() == other.sourceIdText()
        && targetIdText() == other.targetIdText() && detailText() == other.detailText();
}

QStringView HomeTimeItem::targetIdText() const
{
    if (layout_.flags & targetIsSourceFlag)
        return sourceIdText();
    return text(layout_.at + layout_.titleLength + layout_.sourceIdLength, layout_.targetIdLength);
}

QStringView HomeTimeItem::detailText() const
{
    const std::uint32_t targetId = layout_.flags & targetIsSourceFlag ? 0 : layout_.targetIdLength;
    return text(layout_.at + layout_.titleLength + layout_.sourceIdLength + targetId, layout_.detailLength);
}

} // namespace keldra
