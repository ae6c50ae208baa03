#include "support/MainWindowFixture.h"

#include "app/AppState.h"
#include "home/HomeTimeModel.h"
#include "home/views/HomeTimeRow.h"
#include "home/views/MacHomeListView.h"
#include "home/views/MacHomeTimeView.h"
#include "window/views/MacListPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using namespace std::chrono;

const std::string eventsPath = "/api/private/mobile/calendar/events";
const QString linkedTitle = QStringLiteral("Dana / Demo 1:1");

// Midday on the Wednesday of the running week: the stand-in's one-to-one, a day and two hours
// earlier, falls in the week the home screen opens on.
system_clock::time_point middleOfThisWeek()
{
    const QDate today = QDate::currentDate();
    const QDateTime wednesday(today.addDays(3 - today.dayOfWeek()), QTime(12, 0));
    return system_clock::time_point(milliseconds(wednesday.toMSecsSinceEpoch()));
}

// A signed-in user on Home's week, over the stand-in's demo memories and calendar.
class HomeWeekJourneyTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        server->seedDemoShapes();
        server->setCalendarNow(middleOfThisWeek());
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        showRoot();
        ASSERT_NE(mainView(), nullptr);
        showHome();
        home = qobject_cast<MacHomeListView*>(mainView()->listPane()->list(MacSection::home));
        ASSERT_NE(home, nullptr);
        click(*home, QStringLiteral("home-lens-week"));
        ASSERT_NE(home->timeView(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return row(linkedTitle) != nullptr; }));
    }

    void showHome() const { mainView()->sidebar()->item(MacSection::home)->click(); }

    static void click(QWidget& in, const QString& name)
    {
        auto* button = in.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    HomeTimeRow* row(const QString& title) const
    {
        for (HomeTimeRow* candidate : home->timeView()->findChildren<HomeTimeRow*>())
            if (candidate->item().title() == title)
                return candidate;
        return nullptr;
    }

    MacHomeListView* home = nullptr;
};

// The memory an event stands for opens in the tab, clicked as a pointer does, so the row keeps the
// focus; back on Home the next week rebuilds the rows under it, whether its events come or fail
// (the notice then stands over the local entries), and the keyboard stays in the week.
TEST_F(HomeWeekJourneyTest, TheNextWeekRebuildsUnderTheRowThatOpenedAMemory)
{
    for (const bool eventsFail : {false, true}) {
        MacHomeTimeView* week = home->timeView();
        click(*week, QStringLiteral("home-time-today"));
        // Built rows show once the list's layout has run.
        ASSERT_TRUE(waitUntil([&] { return row(linkedTitle) && row(linkedTitle)->isVisible() && !week->model().isLoading(); }))
            << eventsFail;
        HomeTimeRow* linked = row(linkedTitle);
        week->findChild<QScrollArea*>(QStringLiteral("home-time-scroll"))->ensureWidgetVisible(linked);
        QTest::mouseClick(linked, Qt::LeftButton);
        ASSERT_TRUE(app().activeTab());
        EXPECT_EQ(app().activeTab()->section, MacSection::memories);
        EXPECT_EQ(app().activeTab()->itemId, QStringLiteral("mem-linked"));
        ASSERT_EQ(QApplication::focusWidget(), linked) << eventsFail;

        showHome();
        if (eventsFail)
            server->failNext("GET", eventsPath, {.status = 500, .body = R"({"error":"down"})"});
        const std::size_t sent = server->requests("GET", eventsPath).size();
        click(*week, QStringLiteral("home-time-next"));
        ASSERT_TRUE(waitUntil([&] {
            return server->requests("GET", eventsPath).size() > sent && !week->model().isLoading();
        }));
        EXPECT_EQ(week->model().eventsUnavailable(), eventsFail);
        auto* notice = week->findChild<QLabel*>(QStringLiteral("home-time-unavailable"));
        ASSERT_EQ(notice != nullptr, eventsFail);
        if (notice)
            EXPECT_EQ(notice->text(),
                      QStringLiteral("Calendar events couldn't be loaded. Your Threads, tasks and memories are shown."));
        EXPECT_TRUE(week->isAncestorOf(QApplication::focusWidget())) << eventsFail;
    }
}

// Each time the week comes on screen it loads anew: a failed load's notice does not outlive a
// visit elsewhere, and the events come when the calendar answers again.
TEST_F(HomeWeekJourneyTest, TheWeekLoadsAgainEachTimeItComesOnScreen)
{
    MacHomeTimeView* week = home->timeView();
    server->failNext("GET", eventsPath, {.status = 500, .body = R"({"error":"down"})"});
    std::size_t sent = server->requests("GET", eventsPath).size();
    click(*week, QStringLiteral("home-time-next"));
    ASSERT_TRUE(waitUntil([&] { return server->requests("GET", eventsPath).size() > sent && !week->model().isLoading(); }));
    ASSERT_TRUE(week->model().eventsUnavailable());

    mainView()->sidebar()->item(MacSection::memories)->click();
    sent = server->requests("GET", eventsPath).size();
    showHome();
    ASSERT_TRUE(waitUntil([&] { return server->requests("GET", eventsPath).size() > sent && !week->model().isLoading(); }));
    EXPECT_FALSE(week->model().eventsUnavailable());
    EXPECT_EQ(week->findChild<QLabel*>(QStringLiteral("home-time-unavailable")), nullptr);
}

} // namespace
} // namespace keldra::test
