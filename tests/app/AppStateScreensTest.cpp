/*
 * Checks the screen stack of Navigation together with two things fed by it: the stored list of
 * recently opened objects and the reports to the log service. The fixture gives Navigation a
 * defaults file in a temporary folder and a clock moved by hand, so the stored times are
 * predictable. The list is written at once and can be read back right after an opening. Reports
 * are posted to the Navigation object instead, so a test has to deliver its events before it looks
 * at the captured log.
 */
#include "app/AppState.h"
#include "app/Navigation.h"
#include "core/Defaults.h"
#include "core/Timestamp.h"
#include "support/SplitRemoteLog.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Json = nlohmann::json;

// Keeps what the program hands to the outside log service.
class CapturedLog : public test::SplitRemoteLog {
public:
    struct Entry {
        Level level;
        QString message;
        QString category;
    };

    void logged(Level level, const QString& message, const QString& category, const std::optional<QString>&) override
    {
        entries.push_back({level, message, category});
    }
    // Name and JSON properties are joined with one space, and the expected event text relies on
    // that.
    void evented(const QString& name, const QString& properties) override { events.push_back(name + u' ' + properties); }

    std::vector<Entry> entries;
    std::vector<QString> events;
};

class AppStateScreensTest : public ::testing::Test {
protected:
    // Runs before a test body, so the first thread opened already reaches the store.
    void SetUp() override { state.navigation().setRecentlyOpenedStore(&defaults, &clock); }

    Json stored() const
    {
        // A missing key is parsed as JSON null, which has size 0, so a size check fails plainly
        // instead of the parser throwing.
        return Json::parse(defaults.data(QStringLiteral("recentlyOpened.objects")).value_or("null").toStdString());
    }

    void open(const QString& threadId)
    {
        state.navigation().recordRecentlyOpened(Screen::threadDetail(threadId));
        // Moved on after the recording, so each opening has its own time, one second after the one
        // before.
        clock.advance(std::chrono::seconds(1));
    }

    // Members are destroyed in reverse order: the state goes first, while the defaults and the
    // clock it was given pointers to still exist. The folder comes first because the defaults path
    // is built from it.
    QTemporaryDir folder;
    Defaults defaults{folder.path() + QStringLiteral("/defaults.json")};
    test::TestClock clock;
    AppState state;
};

TEST_F(AppStateScreensTest, OpeningAThreadPushesItsScreenAndPutsItFirstAmongTheRecentlyOpened)
{
    int changes = 0;
    QObject::connect(&state.navigation(), &Navigation::navigationPathChanged, [&] { ++changes; });
    const double first = timestamp::secondsSinceReferenceDate(clock.now());
    open(QStringLiteral("t1"));
    open(QStringLiteral("t2"));
    // Read before the third opening, so it is exactly the time that opening stores, two seconds
    // after the first.
    const double later = timestamp::secondsSinceReferenceDate(clock.now());
    open(QStringLiteral("t1"));

    EXPECT_EQ(changes, 3);
    EXPECT_EQ(state.navigation().navigationPath(),
              (QList<Screen>{Screen::threadDetail("t1"), Screen::threadDetail("t2"), Screen::threadDetail("t1")}));
    // Three openings leave two entries: t1 moves to the front with its new time instead of
    // appearing twice, while the path above keeps both visits.
    const Json list = stored();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["kind"], "thread");
    EXPECT_EQ(list[0]["id"], "t1");
    EXPECT_DOUBLE_EQ(list[0]["openedAt"].get<double>(), later);
    EXPECT_EQ(list[1]["id"], "t2");
    EXPECT_GT(later, first);
}

TEST_F(AppStateScreensTest, TheListKeepsTheTwelveNewestAndKeepsOtherKindsApart)
{
    // The draft has no openedAt and carries an extra field; both it and the memory must survive a
    // rewrite of the list.
    defaults.setData(QStringLiteral("recentlyOpened.objects"),
                     QByteArray(R"([{"kind":"memory","id":"t5","openedAt":1.5},{"kind":"draft","id":"d","conversationId":"c"}])"));
    open(QStringLiteral("t5"));
    EXPECT_EQ(stored().size(), 3u) << "a memory with a thread's id is another object";
    EXPECT_EQ(stored()[2]["conversationId"], "c");
    // Opens t0 to t12, thirteen threads. The twelve newest are t12 down to t1, so t0 drops off
    // together with the older memory and draft.
    for (int index = 0; index < 13; ++index)
        open(QStringLiteral("t%1").arg(index));
    const Json list = stored();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.front()["id"], "t12");
    EXPECT_EQ(list.back()["id"], "t1");
}

TEST_F(AppStateScreensTest, AnUnreadableStoredListIsReplaced)
{
    // Four kinds of damage: text that is not JSON, an object where a list is expected, an unknown
    // kind, and an entry without an id.
    const char* stored_[] = {"not json", R"({"kind":"thread"})", R"([{"kind":"folder","id":"x"}])",
                             R"([{"kind":"thread"}])"};
    for (const char* text : stored_) {
        SCOPED_TRACE(text);
        defaults.setData(QStringLiteral("recentlyOpened.objects"), QByteArray(text));
        open(QStringLiteral("t1"));
        const Json list = stored();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["id"], "t1");
    }
}

TEST_F(AppStateScreensTest, AssigningAnEqualPathNotifiesNobody)
{
    open(QStringLiteral("t1"));
    int changes = 0;
    QObject::connect(&state.navigation(), &Navigation::navigationPathChanged, [&] { ++changes; });
    // Equal in content though a new list: the comparison is by value, so no signal is sent.
    state.navigation().setNavigationPath({Screen::threadDetail("t1")});
    EXPECT_EQ(changes, 0);
    state.navigation().setNavigationPath({});
    EXPECT_EQ(changes, 1);
}

TEST_F(AppStateScreensTest, NavigatingReportsTheScreenViewFromTheEventLoop)
{
    const auto log = std::make_shared<CapturedLog>();
    RemoteLog::install(log);
    const Screen plan = Screen::taskPlan("t1", "Plan", false);

    state.navigation().navigate(plan);
    state.navigation().navigate(Screen::threadDetail("th1"));
    EXPECT_TRUE(log->entries.empty()) << "sent later, not from inside the push";
    // Delivers what was posted to this object alone, without running an event loop.
    QCoreApplication::sendPostedEvents(&state.navigation());
    // Uninstalled before the checks, since a failing ASSERT leaves the function and would keep
    // this log installed for later tests.
    RemoteLog::install(nullptr);

    EXPECT_EQ(state.navigation().navigationPath(), (QList<Screen>{plan, Screen::threadDetail("th1")}));
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_EQ(log->entries[0].message, "User navigated to: " + plan.description());
    EXPECT_EQ(log->entries[1].message, R"(User navigated to: threadDetail(threadId: "th1"))");
    EXPECT_EQ(log->entries[0].level, RemoteLog::Level::info);
    EXPECT_EQ(log->entries[0].category, "Analytics");
    // Both screens were pushed and logged, but only the thread is stored.
    const Json list = stored();
    ASSERT_EQ(list.size(), 1u) << "a task plan is not an opened object";
    EXPECT_EQ(list[0]["id"], "th1");
}

TEST_F(AppStateScreensTest, SwitchingSectionsSendsOneEventWithTheSectionCurrentWhenItRuns)
{
    const auto log = std::make_shared<CapturedLog>();
    RemoteLog::install(log);
    state.navigation().setSelectedSection(MacSection::home);
    state.navigation().setSelectedSection(MacSection::memories);
    state.navigation().setSelectedSection(MacSection::work);
    EXPECT_TRUE(log->events.empty());
    QCoreApplication::sendPostedEvents(&state.navigation());
    RemoteLog::install(nullptr);
    // Both events name work, though one of the changes was to memories: the section is read when
    // the event is delivered, not when it is set.
    EXPECT_EQ(log->events, (std::vector<QString>(2, R"(User switched section {"section":"work"})")));
}

TEST_F(AppStateScreensTest, PoppingAndReplacingRecordNothing)
{
    int changes = 0;
    QObject::connect(&state.navigation(), &Navigation::navigationPathChanged, [&] { ++changes; });
    // Popping an empty stack has to leave it empty, so that the next call starts from nothing.
    state.navigation().popScreen();
    state.navigation().replaceTopScreen(Screen::memoryDetail("m1"));
    EXPECT_EQ(state.navigation().navigationPath(), QList<Screen>{Screen::memoryDetail("m1")}) << "an empty stack gets a push";
    state.navigation().navigate(Screen::threadDetail("t1"));
    // Counts from here: zero for replacing t1 with itself, then one for t2 and one for the pop.
    changes = 0;

    state.navigation().replaceTopScreen(Screen::threadDetail("t1"));
    EXPECT_EQ(changes, 0) << "the same screen on top";
    state.navigation().replaceTopScreen(Screen::threadDetail("t2"));
    EXPECT_EQ(state.navigation().navigationPath(), (QList<Screen>{Screen::memoryDetail("m1"), Screen::threadDetail("t2")}));
    state.navigation().popScreen();
    EXPECT_EQ(state.navigation().navigationPath(), QList<Screen>{Screen::memoryDetail("m1")});
    EXPECT_EQ(changes, 2);
    // Only the navigate call left an entry; neither m1 nor t2, which came through
    // replaceTopScreen, was stored.
    const Json list = stored();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], "t1");
}

} // namespace
} // namespace keldra
