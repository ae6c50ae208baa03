#pragma once

#include "api/models/ThreadNextMeeting.h"
#include "core/Timestamp.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <cstdint>

#include <optional>
#include <vector>

namespace keldra {

struct CalendarWindowEvent;
struct UserCalendar;

// The span the home timeline shows: one day, or seven days from a Monday.
enum class HomeTimeGrain { day, week };

namespace home_time_grain {
// "day" or "week": the grain's name in links and keys.
QString toRaw(HomeTimeGrain grain);
} // namespace home_time_grain

// The instants of one grain: from its first instant up to, not including, its end.
struct HomeTimeWindow {
    Timestamp start;
    Timestamp end;

    bool contains(Timestamp instant) const { return start <= instant && instant < end; }
    bool operator==(const HomeTimeWindow&) const = default;
};

// The raw inputs of one timeline build, each list in the order it was read.
struct HomeTimeSources {
    struct Thread {
        QString id;
        QString subject;
        std::optional<Timestamp> date;
        std::optional<ThreadNextMeeting> nextMeeting;
        bool operator==(const Thread&) const = default;
    };
    struct Task {
        QString id;
        QString title;
        QString status;
        std::optional<Timestamp> dueDate;
        bool operator==(const Task&) const = default;
    };
    struct Memory {
        QString id;
        QString title;
        std::optional<Timestamp> date;
        std::optional<double> durationSeconds;
        bool operator==(const Memory&) const = default;
    };
    struct Event {
        QString id;
        QString title;
        Timestamp start;
        std::optional<Timestamp> end;
        bool isAllDay = false;
        std::optional<QUrl> url;
        std::optional<QString> memoryId;
        bool operator==(const Event&) const = default;
    };

    std::vector<Thread> threads;
    std::vector<Task> tasks;
    std::vector<Memory> memories;
    std::vector<Event> events;
    bool operator==(const HomeTimeSources&) const = default;
};

namespace home_time {
class ItemMaker;
} // namespace home_time

// One entry of the timeline. A week's build makes tens of thousands, so an entry keeps its texts
// as a stretch of its build's one shared block: making and freeing one touches that block's count
// alone, where a copy of each source's strings wrote into every source string's own count.
class HomeTimeItem {
public:
    enum class Kind : std::uint8_t { thread, action, memory, event };
    struct Target {
        enum class Kind : std::uint8_t { thread, task, memory, provider };
        Kind kind = Kind::thread;
        // The Thread, task or memory id; empty for a provider page.
        QString id;
        // The page a provider target opens; always a web address.
        QUrl url;
        bool operator==(const Target&) const = default;
    };

    // What the entry was made from: an event a memory stands behind is still an event here.
    struct Source {
        Kind kind = Kind::thread;
        QString id;
        bool operator==(const Source&) const = default;
    };

    HomeTimeItem() = default;
    HomeTimeItem(const Source& source, Kind kind, const QString& title, Timestamp start, std::optional<Timestamp> end,
                 bool hasTime, bool subdued, const Target& target, const std::optional<QString>& detail);

    // "thread:", "action:", "memory:" or "event:" and the source's id, made when asked.
    QString id() const;
    Source source() const;
    Kind kind() const { return layout_.kind; }
    QString title() const;
    Timestamp start() const { return start_; }
    // None when unknown or not later than the start.
    std::optional<Timestamp> end() const;
    // False for all-day and date-only entries.
    bool hasTime() const { return layout_.flags & hasTimeFlag; }
    // Calendar events no memory stands behind: drawn lighter, listed after the others.
    bool subdued() const { return layout_.flags & subduedFlag; }
    Target target() const;
    std::optional<QString> detail() const;

    // All nine fields.
    bool operator==(const HomeTimeItem& other) const;

private:
    friend class home_time::ItemMaker;

    explicit HomeTimeItem(const QString& texts) : texts_(texts) {}

    enum Flag : std::uint8_t {
        hasTimeFlag = 1,
        subduedFlag = 2,
        hasEndFlag = 4,
        hasDetailFlag = 8,
        // The target's id is the source's, held once.
        targetIsSourceFlag = 16,
    };

    QStringView text(std::size_t from, std::uint32_t length) const { return QStringView(texts_).sliced(from, length); }
    QStringView titleText() const { return text(layout_.at, layout_.titleLength); }
    QStringView sourceIdText() const { return text(layout_.at + layout_.titleLength, layout_.sourceIdLength); }
    QStringView targetIdText() const;
    QStringView detailText() const;

    // Where the entry's texts lie in the block, and what it is besides its texts, start and page.
    struct Layout {
        Timestamp end;
        std::uint32_t at = 0;
        std::uint32_t titleLength = 0;
        std::uint32_t sourceIdLength = 0;
        std::uint32_t targetIdLength = 0;
        std::uint32_t detailLength = 0;
        Kind kind = Kind::thread;
        Kind sourceKind = Kind::thread;
        Target::Kind targetKind = Target::Kind::thread;
        std::uint8_t flags = 0;
    };

    // The build's texts, one after another: each entry's title, source id, target id when it is
    // not the source's, and detail.
    QString texts_;
    Timestamp start_;
    // A provider target's page.
    QUrl page_;
    Layout layout_;
};

// One day of the timeline: its first instant and its entries in display order.
struct HomeTimeDay {
    Timestamp date;
    std::vector<HomeTimeItem> items;
    bool operator==(const HomeTimeDay&) const = default;
};

namespace home_time {

// The window of the grain that holds the anchor, by calendar days (23 or 25 hours across a clock
// change). Weeks start on Monday whatever the locale says.
HomeTimeWindow interval(HomeTimeGrain grain, Timestamp anchor, const UserCalendar& calendar);

// The days of the window around the anchor, one per calendar day the zone has, each with its items
// in display order: timed first, then in time order with subdued events after the others.
std::vector<HomeTimeDay> buildDays(const HomeTimeSources& sources, HomeTimeGrain grain, Timestamp anchor,
                                   const UserCalendar& calendar, bool showOtherEvents);

// Whether the instant reads other than 00:00:00 in the calendar.
bool hasTimeOfDay(Timestamp instant, const UserCalendar& calendar);

// The web calendar's page of the day or week that holds the instant.
QUrl googleCalendarURL(HomeTimeGrain grain, Timestamp instant, const UserCalendar& calendar);

// The timeline's form of a calendar event; none when its start does not parse. An address other
// than http or https is dropped, so the event falls back to the web calendar's day.
std::optional<HomeTimeSources::Event> event(const CalendarWindowEvent& event);

// Task statuses that keep a task off the timeline, compared upper-cased.
bool isClosedTaskStatus(const QString& status);

} // namespace home_time

} // namespace keldra
