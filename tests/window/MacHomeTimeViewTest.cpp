/*
 * Shows the home's day and week views over a fixed Wednesday in Berlin and checks their titles,
 * rows, links and reloads. The server's calendar and the view's clock are set to the same instant,
 * so the events fall on known days on any machine. Calendar events come from the server by
 * request, while Threads are synced into the local database first, so those tests wait for the
 * table before they build the view. Reloads are followed by counting the event requests before an
 * action and waiting for one more.
 */
#include "app/AccountState.h"
#include "home/HomeTimeModel.h"
#include "home/views/HomeTimeRow.h"
#include "home/views/MacHomeTimeView.h"
#include "platform/DateFormatter.h"
#include "providers/CalendarSettingsModel.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/MainWindowFixture.h"
#include "support/OpenedLinks.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"
#include "ui/MacSectionHeader.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using namespace std::chrono;

const std::string eventsPath = "/api/private/mobile/calendar/events";
// Passed to the view explicitly, so that neither the machine's time zone nor its language changes
// a title or a day's limits.
const UserCalendar berlin{QTimeZone("Europe/Berlin"), QLocale::c()};

// Wednesday 26 March 2025, 11:00 in Berlin: the week of the spring clock change.
Timestamp wednesday()
{
    // Berlin is still on winter time on this day, one hour ahead of UTC, so the instant is 10:00
    // UTC. The clocks change on Sunday 30 March.
    return timestamp::fromQDateTime(QDateTime(QDate(2025, 3, 26), QTime(11, 0), berlin.zone));
}

QString dayText(QDate day)
{
    // Expected titles go through the formatter itself, so the tests check which day is shown and
    // do not depend on how the pattern is spelled out.
    return date_formatter::fromSkeleton(*berlin.startOfDay(day), QStringLiteral("EEEMMMd"), berlin.zone, berlin.locale);
}

class MacHomeTimeViewTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Rebuilt from the time since the epoch because the server takes a system_clock time
        // point, whose duration can differ from Timestamp's.
        server->setCalendarNow(system_clock::time_point(duration_cast<system_clock::duration>(
            wednesday().time_since_epoch())));
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        // Qt calls the named slot on `links` instead of opening a browser, so clicks on links can
        // be read back as a list.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &links, "open");
    }

    void TearDown() override
    {
        // URL handlers hold for the whole process and point at this fixture's `links`, so they are
        // removed before it goes.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // The view works with the model's environment, so it has to go before the base fixture
        // takes the model down.
        view.reset();
        MainWindowFixture::TearDown();
    }

    MacHomeTimeView& showView(HomeTimeGrain grain)
    {
        view = std::make_unique<MacHomeTimeView>(grain, model->viewEnvironment(), clock, berlin);
        view->resize(420, 900);
        view->show();
        // EXPECT instead of ASSERT, since ASSERT cannot be used in a function that returns a
        // value. Returning after the first load means that the rows can be checked right away.
        EXPECT_TRUE(waitUntil([&] { return !view->model().days().empty() && !view->model().isLoading(); }));
        return *view;
    }

    // The count has to be taken before the action. Waiting for isLoading() to be false would not
    // do on its own, since it is also false before the new load has begun.
    void waitForLoad(std::size_t requestsBefore)
    {
        ASSERT_TRUE(waitUntil([&] {
            return server->requests("GET", eventsPath).size() > requestsBefore && !view->model().isLoading();
        }));
    }

    std::vector<HomeTimeRow*> rows() const
    {
        // Finds the rows built so far, which on a long day can be fewer than the model's items.
        const auto found = view->findChildren<HomeTimeRow*>();
        return {found.begin(), found.end()};
    }

    // Ids carry their kind in front, as in "event:ev-standup" or "thread:thread-dated". Null means
    // that no such row is built at the moment.
    HomeTimeRow* row(const QString& id) const
    {
        for (HomeTimeRow* candidate : rows())
            if (candidate->item().id() == id)
                return candidate;
        return nullptr;
    }

    void click(const QString& name) const
    {
        auto* button = view->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    void screenshots(const QString& name) const
    {
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            // Lets the pending events of the appearance change run before the picture is taken.
            QCoreApplication::processEvents();
            EXPECT_FALSE(isBlank(takeScreenshot(*view, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")))));
        }
        Appearance::shared().setOverride(std::nullopt);
    }

    TestClock clock{wednesday()};
    OpenedLinks links;
    // Declared last, so it is destroyed before the clock it was given even if TearDown does not
    // reset it.
    std::unique_ptr<MacHomeTimeView> view;
};

// Each step moves one day: standup is on the 26th, is gone on the 27th, and planning appears after
// the second step, on the 28th. The title carries the "Today" prefix on the 26th alone.
TEST_F(MacHomeTimeViewTest, TheDayViewStepsBetweenDaysAndBackToToday)
{
    MacHomeTimeView& day = showView(HomeTimeGrain::day);
    EXPECT_EQ(day.title(), QStringLiteral("Today · ") + dayText({2025, 3, 26}));
    EXPECT_NE(row(QStringLiteral("event:ev-standup")), nullptr);
    EXPECT_EQ(row(QStringLiteral("event:ev-planning")), nullptr);
    screenshots(QStringLiteral("home-day"));

    std::size_t sent = server->requests("GET", eventsPath).size();
    click(QStringLiteral("home-time-next"));
    EXPECT_EQ(day.title(), dayText({2025, 3, 27}));
    waitForLoad(sent);
    EXPECT_EQ(row(QStringLiteral("event:ev-standup")), nullptr);

    click(QStringLiteral("home-time-next"));
    sent = server->requests("GET", eventsPath).size();
    waitForLoad(sent);
    ASSERT_NE(row(QStringLiteral("event:ev-planning")), nullptr);

    sent = server->requests("GET", eventsPath).size();
    click(QStringLiteral("home-time-today"));
    waitForLoad(sent);
    EXPECT_EQ(day.title(), QStringLiteral("Today · ") + dayText({2025, 3, 26}));

    // Already on today: the key stands, nothing loads.
    sent = server->requests("GET", eventsPath).size();
    // Today is already the anchor, so the load key does not change and the request count has to
    // stay the same.
    click(QStringLiteral("home-time-today"));
    QCoreApplication::processEvents();
    EXPECT_EQ(server->requests("GET", eventsPath).size(), sent);
    EXPECT_EQ(view->findChild<QToolButton*>(QStringLiteral("home-time-previous"))->accessibleName(),
              QStringLiteral("Previous day"));
}

TEST_F(MacHomeTimeViewTest, TheHeaderTitleTakesThePrimaryInkInBothAppearances)
{
    showView(HomeTimeGrain::day);
    const auto* title = view->findChild<QWidget*>(QStringLiteral("home-time-title"));
    ASSERT_NE(title, nullptr);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QCoreApplication::processEvents();
        // QColor made from a plain RGB number ignores the alpha bits and is opaque, so six hex
        // digits are enough.
        EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(dark ? 0xF0EBE6 : 0x1C1C1C)) << dark;
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The week runs Monday to Sunday over the clock change: seven headed days, events of the whole week.
TEST_F(MacHomeTimeViewTest, TheWeekViewShowsSevenHeadedDaysAndOpensWhatARowStandsFor)
{
    MacHomeTimeView& week = showView(HomeTimeGrain::week);
    EXPECT_EQ(week.title(), dayText({2025, 3, 24}) + QStringLiteral(" – ") + dayText({2025, 3, 30}));
    // The pinned header has the same class but another object name; searching by name keeps it out
    // of the count of seven.
    const auto headers = week.findChildren<MacSectionHeader*>(QStringLiteral("section-header"));
    ASSERT_EQ(headers.size(), 7);
    // 30 March has 23 hours in Berlin, so the expected date comes from the calendar's start of day
    // and not from adding hours.
    EXPECT_EQ(week.model().days().back().date, *berlin.startOfDay({2025, 3, 30}));
    ASSERT_NE(row(QStringLiteral("event:ev-retro")), nullptr);
    ASSERT_NE(row(QStringLiteral("event:ev-planning")), nullptr);
    HomeTimeRow* holiday = row(QStringLiteral("event:ev-holiday"));
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ(holiday->timeText(), QStringLiteral("All day"));
    // Two hours after the fixed 11:00, so 13:00 in Berlin.
    EXPECT_EQ(row(QStringLiteral("event:ev-review"))->timeText(),
              date_formatter::shortTime(wednesday() + hours(2), berlin.zone, berlin.locale));
    screenshots(QStringLiteral("home-week"));

    row(QStringLiteral("event:ev-review"))->click();
    HomeTimeRow* dentist = row(QStringLiteral("event:ev-dentist"));
    ASSERT_NE(dentist, nullptr);
    EXPECT_TRUE(dentist->item().subdued());
    dentist->click();
    click(QStringLiteral("home-time-calendar"));
    // In click order: the review row opens its event's own page, the dentist row leads to the
    // calendar's page for its day, and the header's button opens the week being shown.
    EXPECT_EQ(links.urls, (std::vector<QUrl>{QUrl(QStringLiteral("https://calendar.example.com/event/ev-review")),
                                            QUrl(QStringLiteral("https://calendar.google.com/calendar/r/day/2025/3/26")),
                                            QUrl(QStringLiteral("https://calendar.google.com/calendar/r/week/2025/3/26"))}));
}

// A day's header that scrolls past the top stays pinned there while its day's rows pass under it.
TEST_F(MacHomeTimeViewTest, TheWeeksDayHeadersStayPinnedWhileTheirDayScrolls)
{
    MacHomeTimeView& week = showView(HomeTimeGrain::week);
    // Low enough that the week does not fit, which gives the scroll bar room to move.
    week.resize(420, 160);
    QCoreApplication::processEvents();
    auto* scroll = week.findChild<QScrollArea*>(QStringLiteral("home-time-scroll"));
    auto* pinned = week.findChild<MacSectionHeader*>(QStringLiteral("home-time-pinned-header"));
    ASSERT_TRUE(scroll && pinned);
    EXPECT_FALSE(pinned->isVisibleTo(&week)) << "nothing has scrolled past the top";
    const auto headers = week.findChildren<MacSectionHeader*>(QStringLiteral("section-header"));
    ASSERT_GE(headers.size(), 2);
    // The first day with rows under its header: scrolled a little into it, its header is pinned at
    // the top.
    MacSectionHeader* longest = nullptr;
    for (qsizetype i = 0; i + 1 < headers.size() && !longest; ++i) {
        // Two headers with no rows between them lie about one header height apart. With a height
        // of 30, a distance above 60 means that rows stand between them. The last header has no
        // successor to measure against and is not considered.
        if (headers[i + 1]->y() - headers[i]->y() > 2 * headers[i]->height())
            longest = headers[i];
    }
    ASSERT_NE(longest, nullptr) << "a day with rows under its header";
    // One pixel past the header's top edge is the smallest scroll that should pin it.
    scroll->verticalScrollBar()->setValue(longest->y() + 1);
    QCoreApplication::processEvents();
    // setValue() clamps to the maximum, so this confirms that the position was really reached
    // before the pinned header is judged.
    ASSERT_EQ(scroll->verticalScrollBar()->value(), longest->y() + 1);
    // isVisibleTo() asks whether the header would show within the week view, whatever the state of
    // the window around it.
    EXPECT_TRUE(pinned->isVisibleTo(&week));
    EXPECT_EQ(pinned->title(), longest->title());
    EXPECT_EQ(pinned->count(), longest->count());
    EXPECT_EQ(pinned->y(), 0);

    scroll->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pinned->isVisibleTo(&week));
}

TEST_F(MacHomeTimeViewTest, ATaskOrThreadRowOpensInTheActiveTab)
{
    server->shapeLog().upsert("demo-user", "Thread",
                              {{"id", "thread-dated"}, {"subject", "Launch plan"}, {"date", "2025-03-26 08:00:00.000"},
                               {"createdAt", "2025-01-01T00:00:00.000Z"}, {"updatedAt", "2025-01-01T00:00:00.000Z"},
                               {"isFavorite", "false"}, {"messageCount", "0"}, {"newEmailCount", "0"},
                               {"ttsStatus", "none"}, {"listSection", "other"}});
    auto database = model->deps()->shapeSyncManager()->database();
    ASSERT_NE(database, nullptr);
    // The Thread has to be in the local table before the view is built, so that the view's first
    // load finds it.
    ASSERT_TRUE(waitUntil([&] {
        return database->dbQueue()->read([](SQLite::Database& db) {
            return db.execAndGet(R"(SELECT count(*) FROM thread WHERE id = 'thread-dated')").getInt();
        }) == 1;
    }));
    MacHomeTimeView& day = showView(HomeTimeGrain::day);
    // Built by hand, so opening is tested without a task in the database. open() takes the section
    // and the id from the target, and the tab's title from the item.
    HomeTimeItem task{{HomeTimeItem::Kind::action, QStringLiteral("task-due")}, HomeTimeItem::Kind::action,
                      QStringLiteral("Send the deck"), wednesday(), std::nullopt, false, false,
                      {HomeTimeItem::Target::Kind::task, QStringLiteral("task-due"), {}}, QStringLiteral("Due")};
    day.open(task);
    ASSERT_TRUE(app().activeTab());
    EXPECT_EQ(app().activeTab()->section, MacSection::tasks);
    EXPECT_EQ(app().activeTab()->itemId, QStringLiteral("task-due"));
    EXPECT_EQ(app().activeTab()->title, QStringLiteral("Send the deck"));

    ASSERT_NE(row(QStringLiteral("thread:thread-dated")), nullptr);
    row(QStringLiteral("thread:thread-dated"))->click();
    EXPECT_EQ(app().activeTab()->section, MacSection::read);
    // The tab gets the Thread's plain id, without the "thread:" prefix that the row's id carries.
    EXPECT_EQ(app().activeTab()->itemId, QStringLiteral("thread-dated"));
    EXPECT_EQ(app().activeTab()->title, QStringLiteral("Launch plan"));
}

// A day of hundreds of Threads builds the rows near the view, and the rest as the list scrolls on.
TEST_F(MacHomeTimeViewTest, ALongDayBuildsItsRowsAsTheyScrollIntoView)
{
    constexpr int busy = 300;
    for (int i = 0; i < busy; ++i) {
        // One Thread a minute from 08:00: number 75 gets 8 + 75 / 60 = 9 and 75 % 60 = 15, so
        // 09:15, and number 299 gets 12:59. They therefore stay within the one day.
        const std::string at = QStringLiteral("2025-03-26 %1:%2:00.000")
                                   .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                                   .toStdString();
        server->shapeLog().upsert("demo-user", "Thread",
                                  {{"id", "busy-" + std::to_string(i)}, {"subject", "Busy " + std::to_string(i)},
                                   {"date", at}, {"createdAt", "2025-01-01T00:00:00.000Z"},
                                   {"updatedAt", "2025-01-01T00:00:00.000Z"}, {"isFavorite", "false"},
                                   {"messageCount", "0"}, {"newEmailCount", "0"}, {"ttsStatus", "none"},
                                   {"listSection", "other"}});
    }
    auto database = model->deps()->shapeSyncManager()->database();
    ASSERT_NE(database, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return database->dbQueue()->read([](SQLite::Database& db) {
            return db.execAndGet(R"(SELECT count(*) FROM thread WHERE id LIKE 'busy-%')").getInt();
        }) == busy;
    }));
    MacHomeTimeView& day = showView(HomeTimeGrain::day);
    ASSERT_EQ(day.model().days().size(), 1u);
    const std::size_t items = day.model().days().front().items.size();
    // More than 300, because the day also holds entries that are not Threads, such as calendar
    // events.
    ASSERT_GT(items, std::size_t(busy));
    ASSERT_TRUE(waitUntil([&] { return !rows().empty(); }));
    EXPECT_LT(rows().size(), std::size_t(busy)) << "only the rows near the view are built";
    QScrollBar* bar = day.findChild<QScrollArea*>(QStringLiteral("home-time-scroll"))->verticalScrollBar();
    EXPECT_TRUE(waitUntil([&] {
        // Set anew in each round, since building rows can lengthen the content and move the
        // maximum; a single jump could stop short of the end.
        bar->setValue(bar->maximum());
        return rows().size() == items;
    }));
    EXPECT_NE(row(QStringLiteral("thread:busy-299")), nullptr);
}

// Failed calendar reads never hide the local entries; the settings are asked again on the next run.
TEST_F(MacHomeTimeViewTest, FailedCalendarReadsLeaveTheLocalEntriesAndTryAgain)
{
    // Both failures are queued before the view exists, so they meet its first load. Each is used
    // up by one request, and the next one is answered normally.
    server->failNext("GET", eventsPath, {.status = 500, .body = R"({"error":"down"})"});
    server->failNext("GET", "/api/private/mobile/calendars", {.status = 500, .body = R"({"error":"down"})"});
    MacHomeTimeView& day = showView(HomeTimeGrain::day);
    CalendarSettingsModel& settings = model->viewEnvironment().account.calendarSettings();
    EXPECT_EQ(settings.errorMessage(), QStringLiteral("Couldn't load your calendars. Try again."));
    EXPECT_FALSE(settings.isLoaded());
    EXPECT_TRUE(day.model().eventsUnavailable());
    auto* notice = day.findChild<QLabel*>(QStringLiteral("home-time-unavailable"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(),
              QStringLiteral("Calendar events couldn't be loaded. Your Threads, tasks and memories are shown."));

    const std::size_t sent = server->requests("GET", eventsPath).size();
    // Stepping a day starts a new run, which asks for the calendar settings again as well as the
    // events, because the settings did not load the first time.
    click(QStringLiteral("home-time-next"));
    waitForLoad(sent);
    EXPECT_TRUE(settings.isLoaded());
    EXPECT_EQ(settings.errorMessage(), std::nullopt);
    ASSERT_EQ(settings.accounts().size(), 1u);
    EXPECT_EQ(settings.accounts()[0].calendars.size(), 2u);
    // The failed request and the one that succeeded.
    EXPECT_EQ(server->requests("GET", "/api/private/mobile/calendars").size(), 2u);
    EXPECT_FALSE(day.model().eventsUnavailable());
    // The notice is removed rather than hidden, since findChild would also return a hidden label.
    EXPECT_EQ(day.findChild<QLabel*>(QStringLiteral("home-time-unavailable")), nullptr);
}

// With "Show other events" off, only events a memory stands behind are shown.
TEST_F(MacHomeTimeViewTest, TurningOtherEventsOffReloadsWithoutThem)
{
    MacHomeTimeView& day = showView(HomeTimeGrain::day);
    ASSERT_NE(row(QStringLiteral("event:ev-standup")), nullptr);
    const std::size_t sent = server->requests("GET", eventsPath).size();
    // Changing the setting is enough to start a reload; the view is not touched.
    model->viewEnvironment().account.calendarSettings().setOtherEvents(false);
    waitForLoad(sent);
    EXPECT_EQ(row(QStringLiteral("event:ev-standup")), nullptr);
    // The setting is part of the load key, so a change to it makes a new key and with it a new
    // load.
    EXPECT_TRUE(day.loadKey().contains(QStringLiteral("|false|true")));
}

} // namespace
} // namespace keldra::test
