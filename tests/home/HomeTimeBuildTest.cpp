/*
 * Checks how home_time turns threads, tasks, memories and calendar events into the days and items
 * of a day or week view. Most tests fill a HomeTimeSources, call buildDays with an anchor instant
 * and a UserCalendar, and compare the items that come back. Expected instants are computed in the
 * calendar's own zone, since day limits, clock changes and the question whether an item has a time
 * all depend on it. Further tests cover the equality of items, the conversion of events from their
 * wire form and the links to the web calendar.
 */
#include "api/models/CalendarWindowEvent.h"
#include "core/ServerDate.h"
#include "home/HomeTime.h"
#include "home/UserCalendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

using namespace keldra;
using namespace std::chrono;

namespace {

// The C locale is fixed so that results do not follow the settings of the machine running the
// tests.
UserCalendar in(const char* zone)
{
    return {QTimeZone(zone), QLocale::c()};
}

// The text must be one that parseServerDate can read, since the result is dereferenced unchecked.
Timestamp at(const char* text)
{
    return *parseServerDate(QString::fromLatin1(text));
}

// Reads the date and time as a wall clock in the calendar's zone. The same arguments therefore
// give different instants in Berlin and New York.
Timestamp local(const UserCalendar& calendar, int y, int m, int d, int hour = 0, int minute = 0)
{
    return timestamp::fromQDateTime(QDateTime(QDate(y, m, d), QTime(hour, minute), calendar.zone));
}

std::vector<QString> ids(const HomeTimeDay& day)
{
    std::vector<QString> result;
    for (const auto& item : day.items)
        result.push_back(item.id());
    return result;
}

// Makes a timed event of one hour without a web page. With no memoryId it is a plain calendar
// event, which buildDays marks as subdued.
HomeTimeSources::Event calendarEvent(QString id, Timestamp start, std::optional<QString> memoryId = std::nullopt)
{
    return {std::move(id), QStringLiteral("Event"), start, start + hours(1), false, std::nullopt, std::move(memoryId)};
}

} // namespace

// Days are calendar days: 23 or 25 hours over a clock change, a skipped date left out.
TEST(HomeTimeBuildTest, WindowsFollowCalendarDaysAcrossClockChanges)
{
    struct Case {
        const char* zone;
        HomeTimeGrain grain;
        QDate anchor;
        QDate firstDay;
        hours length;
        std::size_t dayCount;
    };
    // Berlin loses an hour on 30 March and gains one on 26 October, so the week from 24 March
    // lasts 7 * 24 - 1 = 167 hours. In Santiago 7 September starts at 01:00, leaving 23 hours.
    // Apia had no 30 December 2011, so the week from 26 December has six days and 144 hours.
    const Case cases[] = {
        {"Europe/Berlin", HomeTimeGrain::day, {2025, 3, 30}, {2025, 3, 30}, hours(23), 1},
        {"Europe/Berlin", HomeTimeGrain::day, {2025, 10, 26}, {2025, 10, 26}, hours(25), 1},
        {"Europe/Berlin", HomeTimeGrain::week, {2025, 3, 30}, {2025, 3, 24}, hours(7 * 24 - 1), 7},
        {"Europe/Berlin", HomeTimeGrain::week, {2025, 1, 6}, {2025, 1, 6}, hours(7 * 24), 7},
        {"America/Santiago", HomeTimeGrain::day, {2025, 9, 6}, {2025, 9, 6}, hours(24), 1},
        {"America/Santiago", HomeTimeGrain::day, {2025, 9, 7}, {2025, 9, 7}, hours(23), 1},
        {"Pacific/Apia", HomeTimeGrain::week, {2011, 12, 29}, {2011, 12, 26}, hours(6 * 24), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.anchor.toString(Qt::ISODate).toStdString());
        const UserCalendar calendar = in(c.zone);
        // Twelve hours after its start lies well inside even a 23-hour day, so the anchor cannot
        // slip into a neighbouring one.
        const Timestamp anchor = *calendar.startOfDay(c.anchor) + hours(12);
        const HomeTimeWindow window = home_time::interval(c.grain, anchor, calendar);
        EXPECT_EQ(calendar.day(window.start), c.firstDay);
        EXPECT_EQ(window.end - window.start, c.length);
        // With no sources at all, each day of the window is still returned, only without items.
        const auto days = home_time::buildDays({}, c.grain, anchor, calendar, true);
        ASSERT_EQ(days.size(), c.dayCount);
        EXPECT_EQ(days.front().date, window.start);
        for (const auto& day : days)
            EXPECT_TRUE(day.items.empty());
    }
}

TEST(HomeTimeBuildTest, AWeekRunsFromTheMondayOnOrBeforeTheAnchor)
{
    const UserCalendar calendar = in("Europe/Berlin");
    // 12 January 2025 is a Sunday, the last day of the week that began on the 6th. A week starting
    // on Sunday would put it in the next one.
    const auto sunday = home_time::buildDays({}, HomeTimeGrain::week, local(calendar, 2025, 1, 12, 15), calendar, true);
    const auto monday = home_time::buildDays({}, HomeTimeGrain::week, local(calendar, 2025, 1, 6), calendar, true);
    ASSERT_EQ(sunday.size(), 7u);
    EXPECT_EQ(sunday.front().date, local(calendar, 2025, 1, 6));
    EXPECT_EQ(sunday.back().date, local(calendar, 2025, 1, 12));
    // Comparing the whole result shows that neither the weekday nor the hour of the anchor leaves
    // a trace in it.
    EXPECT_EQ(monday, sunday);
}

// Timed before untimed, plain before subdued, then by time; a meeting stands for its event and an
// event for the memory recorded in it.
TEST(HomeTimeBuildTest, ADayListsItsEntriesInOrderWithoutDuplicates)
{
    const UserCalendar calendar = in("America/New_York");
    HomeTimeSources sources;
    // New York is five hours behind UTC on this date, so the meeting is at 10:00 local time. It
    // replaces the thread's own 08:00 and hides the event "ev-meeting". Its start and end are
    // equal, which yields an item without an end, and its empty title makes the detail "Next
    // meeting".
    ThreadNextMeeting meeting{QStringLiteral("series"), QStringLiteral("ev-meeting"), QStringLiteral("p"),
                              QStringLiteral("c"), QString(), QStringLiteral("2025-03-03T15:00:00Z"),
                              QStringLiteral("2025-03-03T15:00:00Z"), std::nullopt};
    sources.threads.push_back({QStringLiteral("t1"), QString(), local(calendar, 2025, 3, 3, 8), meeting});
    // A start that cannot be read disables the meeting as a whole. The thread falls back to its
    // own date, and "ev-shown" stays listed because nothing stands for it any more.
    ThreadNextMeeting unreadable = meeting;
    unreadable.eventId = QStringLiteral("ev-shown");
    unreadable.start = QStringLiteral("soon");
    sources.threads.push_back({QStringLiteral("t2"), QStringLiteral("Dated"), local(calendar, 2025, 3, 3), unreadable});
    sources.tasks.push_back({QStringLiteral("k1"), QStringLiteral("Pay"), QStringLiteral("todo"), local(calendar, 2025, 3, 3)});
    // Finished tasks are left out, with the status compared regardless of case: both "Completed"
    // and "dOnE" count.
    sources.tasks.push_back({QStringLiteral("k2"), QStringLiteral("Done"), QStringLiteral("Completed"), local(calendar, 2025, 3, 3, 9)});
    sources.tasks.push_back({QStringLiteral("k3"), QStringLiteral("Gone"), QStringLiteral("dOnE"), local(calendar, 2025, 3, 3, 9)});
    sources.memories.push_back({QStringLiteral("m1"), QStringLiteral("Linked"), local(calendar, 2025, 3, 3, 11), 60.0});
    sources.memories.push_back({QStringLiteral("m2"), QStringLiteral("Solo"), local(calendar, 2025, 3, 3, 12), 1800.0});
    sources.events.push_back(calendarEvent(QStringLiteral("ev-other"), local(calendar, 2025, 3, 3, 9)));
    sources.events.push_back(calendarEvent(QStringLiteral("ev-meeting"), local(calendar, 2025, 3, 3, 10)));
    sources.events.push_back(calendarEvent(QStringLiteral("ev-shown"), local(calendar, 2025, 3, 3, 16)));
    // This event names memory "m1", so it takes the place of that memory, and the item at 11:00
    // disappears.
    HomeTimeSources::Event allDay{QStringLiteral("ev-day"), QStringLiteral("Offsite"), at("2025-03-03T00:00:00Z"),
                                  std::nullopt, true, std::nullopt, QStringLiteral("m1")};
    sources.events.push_back(allDay);

    const auto days = home_time::buildDays(sources, HomeTimeGrain::day, local(calendar, 2025, 3, 3, 13), calendar, true);
    ASSERT_EQ(days.size(), 1u);
    // The first four have a time. Among them "ev-other" at 09:00 still comes after the memory at
    // 12:00, because subdued items follow plain ones whatever their time. The last three all start
    // at local midnight and come as thread, task, event.
    EXPECT_EQ(ids(days[0]), (std::vector<QString>{QStringLiteral("thread:t1"), QStringLiteral("memory:m2"),
                                                  QStringLiteral("event:ev-other"), QStringLiteral("event:ev-shown"),
                                                  QStringLiteral("thread:t2"), QStringLiteral("action:k1"),
                                                  QStringLiteral("event:ev-day")}));
    const HomeTimeItem& meetingItem = days[0].items[0];
    EXPECT_EQ(meetingItem.title(), QStringLiteral("Untitled Thread"));
    EXPECT_EQ(meetingItem.detail(), QStringLiteral("Next meeting"));
    EXPECT_EQ(meetingItem.end(), std::nullopt);
    EXPECT_TRUE(meetingItem.hasTime());
    // The duration of 1800 seconds puts the end half an hour after 12:00.
    EXPECT_EQ(days[0].items[1].end(), local(calendar, 2025, 3, 3, 12, 30));
    EXPECT_TRUE(days[0].items[2].subdued());
    EXPECT_FALSE(days[0].items[4].hasTime());
    EXPECT_EQ(days[0].items[5].detail(), QStringLiteral("Due"));
    const HomeTimeItem& offsite = days[0].items[6];
    // An all-day event keeps the date written in its start. Midnight UTC is 19:00 on 2 March in
    // New York, yet the item belongs to 3 March and starts at local midnight.
    EXPECT_EQ(offsite.start(), local(calendar, 2025, 3, 3));
    // The link to a memory changes the kind and the target, while the id keeps its "event:"
    // prefix.
    EXPECT_EQ(offsite.kind(), HomeTimeItem::Kind::memory);
    EXPECT_EQ(offsite.target(), (HomeTimeItem::Target{HomeTimeItem::Target::Kind::memory, QStringLiteral("m1"), {}}));
    EXPECT_FALSE(offsite.subdued());

    // With the last argument false the subdued events are dropped. "ev-day" remains, since an
    // event with a memory is not subdued.
    const auto quiet = home_time::buildDays(sources, HomeTimeGrain::day, local(calendar, 2025, 3, 3), calendar, false);
    EXPECT_EQ(ids(quiet[0]), (std::vector<QString>{QStringLiteral("thread:t1"), QStringLiteral("memory:m2"),
                                                   QStringLiteral("thread:t2"), QStringLiteral("action:k1"),
                                                   QStringLiteral("event:ev-day")}));
}

// A week over a clock change holds each of its days as built alone, every item at its exact start.
TEST(HomeTimeBuildTest, AWeekHoldsItsDaysAsBuiltAlone)
{
    const UserCalendar berlin = in("Europe/Berlin");
    const Timestamp monday = local(berlin, 2025, 3, 24);
    HomeTimeSources sources;
    std::map<QString, Timestamp> dated;
    for (int i = 0; i < 60; ++i) {
        const QString id = QString::number(i);
        // Steps of 167 minutes spread the items over the week: the last falls 59 * 167 = 9853
        // minutes, about 164 hours, after Monday's start and so within the 167 hours. The extra
        // microseconds would expose a start that was rounded.
        const Timestamp instant = monday + minutes(167 * i) + microseconds(i);
        const Timestamp midnight = *berlin.startOfDay(berlin.day(instant));
        switch (i % 4) {
        case 0:
            sources.threads.push_back({id, QStringLiteral("Thread"), instant, std::nullopt});
            // A second thread at local midnight puts untimed entries beside the timed ones.
            sources.threads.push_back({id + QStringLiteral("-midnight"), QStringLiteral("Thread"), midnight, std::nullopt});
            dated[QStringLiteral("thread:") + id] = instant;
            break;
        case 1:
            sources.tasks.push_back({id, QStringLiteral("Task"), QStringLiteral("todo"), midnight});
            break;
        case 2:
            sources.memories.push_back({id, QStringLiteral("Memory"), instant, 600.0});
            dated[QStringLiteral("memory:") + id] = instant;
            break;
        default:
            // Every second event is an all-day one. Four of the others, such as number 7, name a
            // memory "m7" that is not among the sources, so no memory is removed on their account.
            sources.events.push_back({id, QStringLiteral("Event"), instant, instant + hours(1), i % 8 == 3, std::nullopt,
                                      i % 16 == 7 ? std::optional(QStringLiteral("m") + id) : std::nullopt});
        }
    }

    // The anchor lies in the middle of the week, on Wednesday at 02:00, and the window must still
    // begin on Monday.
    const auto week = home_time::buildDays(sources, HomeTimeGrain::week, monday + hours(50), berlin, true);
    ASSERT_EQ(week.size(), 7u);
    std::size_t count = 0;
    for (const HomeTimeDay& day : week) {
        SCOPED_TRACE(berlin.day(day.date).toString(Qt::ISODate).toStdString());
        // One hour after its start is inside the day whatever its length, so this builds the same
        // day by itself.
        const auto alone = home_time::buildDays(sources, HomeTimeGrain::day, day.date + hours(1), berlin, true);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0], day);
        for (const HomeTimeItem& item : day.items) {
            // Only threads and memories with an exact instant were recorded; tasks, events and the
            // midnight threads are passed over here.
            if (const auto source = dated.find(item.id()); source != dated.end()) {
                EXPECT_EQ(item.start(), source->second) << item.id().toStdString();
            }
        }
        EXPECT_FALSE(day.items.empty());
        count += day.items.size();
    }
    // Each of the four kinds of step occurs 15 times, and the first adds two threads: 30 + 15 + 15
    // + 15 = 75. An item lost or listed on two days would change the sum.
    EXPECT_EQ(count, 75u);
}

// A day that begins at 01:00 has no midnight: its first instant carries a time of day.
// A build's items share one block of texts: each must read back exactly its own, next to items
// whose texts are empty, long or not Latin.
TEST(HomeTimeBuildTest, EachItemReadsBackAllItsFields)
{
    using Kind = HomeTimeItem::Kind;
    using Target = HomeTimeItem::Target;
    const UserCalendar calendar = in("Europe/Berlin");
    // Inside this test the name hides the file's at(), and takes an hour of 3 March in Berlin
    // instead of a text.
    const auto at = [&](int hour) { return local(calendar, 2025, 3, 3, hour); };
    const QString longTitle = QString(300, QLatin1Char('x'));
    const QUrl page(QStringLiteral("https://calendar.example.com/event/7?x=%C3%A9"));
    HomeTimeSources sources;
    // Berlin is one hour ahead of UTC here, so the meeting runs from 09:00 to 09:15. The thread
    // has no date of its own and appears only because of the meeting, whose title becomes the
    // detail.
    ThreadNextMeeting meeting{QStringLiteral("s"), QStringLiteral("ev-m"), QStringLiteral("p"), QStringLiteral("c"),
                              QStringLiteral("Standup"), QStringLiteral("2025-03-03T08:00:00Z"),
                              QStringLiteral("2025-03-03T08:15:00Z"), std::nullopt};
    sources.threads.push_back({QStringLiteral("t-meet"), QStringLiteral("Plan"), std::nullopt, meeting});
    sources.threads.push_back({QStringLiteral("t-дата"), QString(), at(10), std::nullopt});
    // Empty id and title are kept as they are: unlike a thread, a task gets no substitute title,
    // and its item id is just "action:".
    sources.tasks.push_back({QString(), QString(), QStringLiteral("todo"), at(11)});
    sources.memories.push_back({QStringLiteral("m-long"), longTitle, at(12), 60.0});
    // The event has both a page and a memory. The memory wins as the target, and the page is not
    // carried along.
    sources.events.push_back({QStringLiteral("ev-linked"), QStringLiteral("Offsite"), at(13), at(15), false, page,
                              QStringLiteral("m-other")});
    // Start and end are equal, so the item has no end.
    sources.events.push_back({QStringLiteral("ev-page"), QStringLiteral("Dentist 🦷"), at(14), at(14), false, page,
                              std::nullopt});
    // Without page or memory, the target is the web calendar's page for that day.
    sources.events.push_back({QStringLiteral("ev-bare"), QString(), at(16), std::nullopt, false, std::nullopt,
                              std::nullopt});

    const auto days = home_time::buildDays(sources, HomeTimeGrain::day, at(12), calendar, true);
    const QUrl dayPage(QStringLiteral("https://calendar.google.com/calendar/r/day/2025/3/3"));
    // The items are in display order: five plain ones from 09:00 to 13:00, then the two subdued
    // events.
    const std::vector<HomeTimeItem> expected{
        {{Kind::thread, QStringLiteral("t-meet")}, Kind::thread, QStringLiteral("Plan"), at(9), at(9) + minutes(15),
         true, false, {Target::Kind::thread, QStringLiteral("t-meet"), {}}, QStringLiteral("Standup")},
        {{Kind::thread, QStringLiteral("t-дата")}, Kind::thread, QStringLiteral("Untitled Thread"), at(10), std::nullopt,
         true, false, {Target::Kind::thread, QStringLiteral("t-дата"), {}}, std::nullopt},
        {{Kind::action, QString()}, Kind::action, QString(), at(11), std::nullopt, true, false,
         {Target::Kind::task, QString(), {}}, QStringLiteral("Due")},
        {{Kind::memory, QStringLiteral("m-long")}, Kind::memory, longTitle, at(12), at(12) + minutes(1), true, false,
         {Target::Kind::memory, QStringLiteral("m-long"), {}}, std::nullopt},
        {{Kind::event, QStringLiteral("ev-linked")}, Kind::memory, QStringLiteral("Offsite"), at(13), at(15), true,
         false, {Target::Kind::memory, QStringLiteral("m-other"), {}}, std::nullopt},
        {{Kind::event, QStringLiteral("ev-page")}, Kind::event, QStringLiteral("Dentist 🦷"), at(14), std::nullopt,
         true, true, {Target::Kind::provider, QString(), page}, std::nullopt},
        {{Kind::event, QStringLiteral("ev-bare")}, Kind::event, QString(), at(16), std::nullopt, true, true,
         {Target::Kind::provider, QString(), dayPage}, std::nullopt},
    };
    ASSERT_EQ(days.size(), 1u);
    // Stopping on a wrong count keeps the indexing below within both lists.
    ASSERT_EQ(days[0].items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const HomeTimeItem& item = days[0].items[i];
        SCOPED_TRACE(expected[i].id().toStdString());
        // Equality covers the whole item; the getters are then checked one by one, which names the
        // field that differs and tests what each returns.
        EXPECT_EQ(item, expected[i]);
        EXPECT_EQ(item.id(), expected[i].id());
        EXPECT_EQ(item.source(), expected[i].source());
        EXPECT_EQ(item.title(), expected[i].title());
        EXPECT_EQ(item.target(), expected[i].target());
        EXPECT_EQ(item.detail(), expected[i].detail());
        EXPECT_EQ(item.end(), expected[i].end());
    }
    EXPECT_EQ(days[0].items[5].target().url, page);
    EXPECT_EQ(days[0].items[1].id(), QStringLiteral("thread:t-дата"));
    EXPECT_EQ(days[0].items[2].id(), QStringLiteral("action:"));
}

// A build copies its texts into the shared block a few items after it places them, and the block
// grows while some still wait: every item of a large build still reads back exactly its own.
TEST(HomeTimeBuildTest, ALargeBuildReadsBackEachItemsTexts)
{
    struct Texts {
        QString title;
        QString targetId;
        std::optional<QString> detail;
    };
    const UserCalendar calendar = in("Europe/Berlin");
    const Timestamp monday = local(calendar, 2025, 3, 24);
    HomeTimeSources sources;
    std::map<QString, Texts> expected;
    for (int i = 0; i < 600; ++i) {
        const QString id = QStringLiteral("s-%1").arg(i);
        // The title form repeats every four items and the kind every three, so each of the twelve
        // pairings occurs. The third form grows with i, up to 598 characters, which varies the
        // space that neighbouring items need.
        const QString titles[] = {QString(), QStringLiteral("Встреча %1 🦷").arg(i), QString(i, QLatin1Char('x')),
                                  QStringLiteral("T%1").arg(i)};
        const QString& title = titles[i % 4];
        // The last item starts 599 * 16 = 9584 minutes, just under 160 hours, after Monday's
        // start, so all 600 fall within this week of 167 hours.
        const Timestamp start = monday + minutes(16 * i);
        switch (i % 3) {
        case 0:
            sources.tasks.push_back({id, title, QStringLiteral("todo"), start});
            expected[QStringLiteral("action:") + id] = {title, id, QStringLiteral("Due")};
            break;
        case 1:
            sources.memories.push_back({id, title, start, 60.0});
            expected[QStringLiteral("memory:") + id] = {title, id, std::nullopt};
            break;
        default:
            // The target id differs from the source id, so mixing up the two would show. No memory
            // is called "m-" plus an id, hence none is dropped as a duplicate.
            sources.events.push_back({id, title, start, start + hours(1), false, std::nullopt, QStringLiteral("m-") + id});
            expected[QStringLiteral("event:") + id] = {title, QStringLiteral("m-") + id, std::nullopt};
        }
    }

    std::size_t count = 0;
    for (const HomeTimeDay& day : home_time::buildDays(sources, HomeTimeGrain::week, monday, calendar, true)) {
        for (const HomeTimeItem& item : day.items) {
            SCOPED_TRACE(item.id().toStdString());
            const auto texts = expected.find(item.id());
            // An id read back wrongly would not be in the map; asserting ends the test before the
            // missing entry is used.
            ASSERT_NE(texts, expected.end());
            EXPECT_EQ(item.title(), texts->second.title);
            // Taking the part after the first colon removes the kind, so "action:s-0" must have
            // the source id "s-0".
            EXPECT_EQ(item.source().id, item.id().section(QLatin1Char(':'), 1));
            EXPECT_EQ(item.target().id, texts->second.targetId);
            EXPECT_EQ(item.detail(), texts->second.detail);
            ++count;
        }
    }
    EXPECT_EQ(count, expected.size());
}

// Two items are equal exactly when all nine fields are: a change to any one of them tells them apart.
TEST(HomeTimeBuildTest, ItemsDifferWhenAnyFieldDiffers)
{
    using Kind = HomeTimeItem::Kind;
    using Target = HomeTimeItem::Target;
    const Timestamp start = at("2025-03-03T09:00:00Z");
    // Holds the constructor's arguments as named members, so that a case can alter one and leave
    // the other eight alone. Each call of item() builds a new item from their present values.
    struct Fields {
        HomeTimeItem::Source source{Kind::thread, QStringLiteral("t1")};
        Kind kind = Kind::thread;
        QString title = QStringLiteral("Plan");
        Timestamp start;
        std::optional<Timestamp> end;
        bool hasTime = true;
        bool subdued = false;
        Target target{Target::Kind::thread, QStringLiteral("t1"), {}};
        std::optional<QString> detail = QStringLiteral("Standup");
        HomeTimeItem item() const { return {source, kind, title, start, end, hasTime, subdued, target, detail}; }
    };
    // The end is set here because the "later end" case dereferences it.
    const Fields base{.start = start, .end = start + hours(1)};
    const std::pair<const char*, std::function<void(Fields&)>> changes[] = {
        {"source kind", [](Fields& f) { f.source.kind = Kind::event; }},
        {"source id", [](Fields& f) { f.source.id = QStringLiteral("t2"); }},
        {"kind", [](Fields& f) { f.kind = Kind::memory; }},
        {"title", [](Fields& f) { f.title = QStringLiteral("Plans"); }},
        {"start", [](Fields& f) { f.start += seconds(1); }},
        {"end", [](Fields& f) { f.end = std::nullopt; }},
        {"later end", [](Fields& f) { *f.end += seconds(1); }},
        {"hasTime", [](Fields& f) { f.hasTime = false; }},
        {"subdued", [](Fields& f) { f.subdued = true; }},
        {"target kind", [](Fields& f) { f.target.kind = Target::Kind::memory; }},
        {"target id", [](Fields& f) { f.target.id = QStringLiteral("m1"); }},
        {"target url", [](Fields& f) { f.target.url = QUrl(QStringLiteral("https://example.com/")); }},
        {"no detail", [](Fields& f) { f.detail = std::nullopt; }},
        {"empty detail", [](Fields& f) { f.detail = QString(); }},
        // The same characters in a row, split otherwise between the title and the ids.
        {"texts moved", [](Fields& f) {
             // Joined together, "Plan" and "t1" give the same "Plant1" as "Plant" and "1". An
             // equality that compared only the joined characters, without their lengths, would
             // take the two items for the same.
             f.title = QStringLiteral("Plant");
             f.source.id = f.target.id = QStringLiteral("1");
         }},
    };
    EXPECT_EQ(base.item(), base.item());
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Each change starts from a new copy of base, so the changes never add up.
        Fields changed = base;
        change(changed);
        EXPECT_NE(changed.item(), base.item());
        // The two sides are built separately, so equality must come from the contents and not from
        // being the same object.
        EXPECT_EQ(changed.item(), changed.item());
    }
}

TEST(HomeTimeBuildTest, TimeOfDayIsReadInTheUsersZone)
{
    const UserCalendar santiago = in("America/Santiago");
    const Timestamp dayStart = *santiago.startOfDay({2025, 9, 7});
    EXPECT_TRUE(home_time::hasTimeOfDay(dayStart, santiago));
    // Midnight in Berlin on this date is 22:00 UTC on the day before. The same instant thus has no
    // time of day in one zone and has one in the other.
    const Timestamp berlinMidnight = local(in("Europe/Berlin"), 2025, 10, 26);
    EXPECT_FALSE(home_time::hasTimeOfDay(berlinMidnight, in("Europe/Berlin")));
    EXPECT_TRUE(home_time::hasTimeOfDay(berlinMidnight, in("UTC")));

    HomeTimeSources sources;
    sources.tasks.push_back({QStringLiteral("early"), QStringLiteral("Early"), QStringLiteral("todo"), dayStart});
    // The day starts at 01:00, so 22 hours and 59 minutes later it is 23:59, the last minute of
    // the same day.
    sources.tasks.push_back({QStringLiteral("late"), QStringLiteral("Late"), QStringLiteral("todo"), dayStart + hours(22) + minutes(59)});
    const auto days = home_time::buildDays(sources, HomeTimeGrain::week, dayStart, santiago, true);
    ASSERT_EQ(days.size(), 7u);
    // 7 September 2025 is a Sunday, so it closes the week and has index 6.
    EXPECT_EQ(days[6].date, dayStart);
    ASSERT_EQ(days[6].items.size(), 2u);
    EXPECT_TRUE(days[6].items[0].hasTime());
    EXPECT_TRUE(days[6].items[1].hasTime());
}

TEST(HomeTimeBuildTest, AMemoryEndsOnlyAfterAUsableDuration)
{
    const UserCalendar calendar = in("UTC");
    const Timestamp start = at("2025-03-03T10:00:00Z");
    // Only a finite duration above zero gives an end. A missing, zero, negative, NaN or infinite
    // one leaves the memory listed without an end.
    const std::optional<double> durations[] = {std::nullopt, 0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::infinity(), 1800.0};
    HomeTimeSources sources;
    for (const auto& duration : durations)
        sources.memories.push_back({QStringLiteral("m%1").arg(sources.memories.size()), QStringLiteral("M"), start, duration});
    const auto days = home_time::buildDays(sources, HomeTimeGrain::day, start, calendar, true);
    ASSERT_EQ(days[0].items.size(), 6u);
    // All six start at the same instant and are expected in the order they were added, so the
    // index of an item is that of its duration.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(days[0].items[i].end(), std::nullopt) << i;
    EXPECT_EQ(days[0].items[5].end(), start + minutes(30));
}

// Only web pages open from an event; anything else falls back to the web calendar's day.
TEST(HomeTimeBuildTest, AnEventOpensOnlyItsWebPage)
{
    const UserCalendar calendar = in("UTC");
    const struct {
        const char* url;
        bool kept;
    } cases[] = {
        {"https://calendar.example.com/event/1", true}, {"http://calendar.example.com/e", true},
        {"file:///etc/passwd", false}, {"smb://host/share", false}, {"javascript:alert(1)", false},
        {"ai.keldraapp.mac://digest/2025-03-03", false}, {"not a url", false}, {"https://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        CalendarWindowEvent wire{QStringLiteral("e"), std::nullopt, std::nullopt, QStringLiteral("E"),
                                 QStringLiteral("2025-03-03T09:30:00Z"), std::nullopt, false,
                                 QString::fromLatin1(c.url), std::nullopt, std::nullopt};
        const auto event = home_time::event(wire);
        ASSERT_TRUE(event);
        HomeTimeSources sources;
        sources.events.push_back(*event);
        // Anchoring at the event's own start puts it in the day that is built, and the fallback
        // link names that same day.
        const auto days = home_time::buildDays(sources, HomeTimeGrain::day, event->start, calendar, true);
        ASSERT_EQ(days[0].items.size(), 1u);
        const QUrl opened = days[0].items[0].target().url;
        EXPECT_EQ(opened, c.kept ? QUrl(QString::fromLatin1(c.url))
                                 : QUrl(QStringLiteral("https://calendar.google.com/calendar/r/day/2025/3/3")));
    }
}

TEST(HomeTimeBuildTest, EventsConvertOrAreLeftOut)
{
    // The start has a space in place of the T and no zone, and is read as UTC. The end cannot be
    // read, which costs the event only its end.
    CalendarWindowEvent wire{QStringLiteral("e"), QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("E"),
                             QStringLiteral("2025-03-03 09:30:00.000"), QStringLiteral("later"), true,
                             std::nullopt, QStringLiteral("m"), std::nullopt};
    const auto event = home_time::event(wire);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->start, at("2025-03-03T09:30:00Z"));
    EXPECT_EQ(event->end, std::nullopt);
    EXPECT_TRUE(event->isAllDay);
    EXPECT_EQ(event->memoryId, QStringLiteral("m"));
    // Without a readable start there is no day to put the event in, so the conversion gives
    // nothing.
    wire.start = QStringLiteral("tomorrow");
    EXPECT_EQ(home_time::event(wire), std::nullopt);
}

TEST(HomeTimeBuildTest, TheWebCalendarLinkNamesTheLocalDay)
{
    const UserCalendar tokyo = in("Asia/Tokyo");
    // In Tokyo, nine hours ahead, this instant is 05:00 on 3 March, while in UTC it is still the
    // 2nd.
    const Timestamp instant = at("2025-03-02T20:00:00Z");
    EXPECT_EQ(home_time::googleCalendarURL(HomeTimeGrain::day, instant, tokyo),
              QUrl(QStringLiteral("https://calendar.google.com/calendar/r/day/2025/3/3")));
    // The week link carries the day of the instant itself: 2 March 2025 is a Sunday, and the link
    // does not go back to the Monday before it. Month and day have no leading zeros.
    EXPECT_EQ(home_time::googleCalendarURL(HomeTimeGrain::week, instant, in("UTC")),
              QUrl(QStringLiteral("https://calendar.google.com/calendar/r/week/2025/3/2")));
}
