/*
 * Checks what opening the daily digest shows and how it is recorded in the history. With a digest
 * date set, the digest page opens; without one, the first thread in the active tab's scope takes
 * its place, and with neither the call returns false and changes nothing. The date lives in the
 * account state, the threads in the shared view model and the scope in the active tab's session,
 * so the tests fill these before they open anything.
 */
#include "AppStateTabsFixture.h"

#include "app/AccountState.h"
#include "app/Navigation.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"

namespace keldra {
namespace {

using DigestTest = test::AppStateTabsTest;
using ListSection = ThreadListSection;

TEST_F(DigestTest, TodaysDigestOpensInTheActiveTab)
{
    state.account().setTodayDigestDate(QString("2026-03-04"));
    // A thread is present too, which shows that the digest wins over it.
    ThreadsViewModel::shared(state).setThreads({{.id = "t1", .title = "First", .section = ListSection::action}});
    EXPECT_TRUE(state.hasDailyDigest());

    EXPECT_TRUE(state.openDailyDigest());

    // The item id is "digest:" plus the date. The default tab keeps its id and takes the new
    // content, so the list still holds one tab.
    EXPECT_EQ(state.tabs(), (QList<MacTab>{{MacTab::defaultId, MacSection::read, QString("digest:2026-03-04"),
                                            "Daily digest", MacViewHint::default_, std::nullopt}}));
    EXPECT_EQ(history(), QStringList{"read:digest:2026-03-04"});
}

TEST_F(DigestTest, WithoutDigestOrThreadsNothingOpens)
{
    const QString chat = openTab(MacSection::home, "chat-1");
    const QList<MacTab> tabs = state.tabs();
    const QStringList entries = history();

    EXPECT_FALSE(state.hasDailyDigest());
    EXPECT_FALSE(state.openDailyDigest());
    EXPECT_EQ(state.tabs(), tabs);
    EXPECT_EQ(history(), entries);
    EXPECT_EQ(state.activeTabId(), chat);
}

TEST_F(DigestTest, WithoutDigestTheFirstThreadOfTheActiveTabsScopeOpens)
{
    ThreadsViewModel::shared(state).setThreads(
        {{.id = "o1", .title = "Other", .section = ListSection::other}, {.id = "r1", .title = "Resolved one", .section = ListSection::resolved},
         {.id = "a1", .title = "Action", .section = ListSection::action}});
    EXPECT_EQ(ThreadsViewModel::shared(state).digestTrack(state)->id, "a1") << "all scopes list action threads first";

    // The scope belongs to the session of the active tab. With resolved threads selected, r1 is
    // the one match, though a1 led the unscoped list.
    state.activeTabSession()->state<ThreadTabState>().setHomeThreadScope(MacThreadScope::resolved);
    EXPECT_TRUE(state.openDailyDigest());
    EXPECT_EQ(state.activeTab()->itemId, "r1");
    EXPECT_EQ(state.activeTab()->title, "Resolved one");

    // None of the three threads is archived, so there is nothing to fall back on.
    state.activeTabSession()->state<ThreadTabState>().setHomeThreadScope(MacThreadScope::archived);
    EXPECT_FALSE(state.hasDailyDigest());
}

TEST_F(DigestTest, TheDigestTakesThePlaceOfTheItemlessHomePageInTheHistory)
{
    state.account().setTodayDigestDate(QString("2026-03-04"));
    state.recordNavigation(MacSection::home, std::nullopt, "New Chat");

    state.openDailyDigest();
    EXPECT_EQ(history(), QStringList{"read:digest:2026-03-04"});
    EXPECT_EQ(state.navHistoryIndex(), 0);

    // List and index are reset together, as an empty history goes with index -1. This time the
    // home entry has an item and must survive as an entry of its own.
    state.setNavHistory({});
    state.setNavHistoryIndex(-1);
    state.recordNavigation(MacSection::home, QString("chat-1"), "Chat");
    state.openDailyDigest();
    EXPECT_EQ(history(), (QStringList{"home:chat-1", "read:digest:2026-03-04"}));
}

TEST_F(DigestTest, ShowingHomeWithNothingElseOpensTheDigest)
{
    state.account().setTodayDigestDate(QString("2026-03-04"));
    state.showSection(MacSection::home);
    EXPECT_EQ(state.activeTab()->itemId, "digest:2026-03-04");
    // The tab now holds a page of the read section, yet the sidebar keeps home marked.
    EXPECT_EQ(state.navigation().selectedSection(), MacSection::home);
}

TEST_F(DigestTest, DuringARecordingTheDigestOpensInANewTabAndStillReplacesTheHomeEntry)
{
    state.account().setTodayDigestDate(QString("2026-03-04"));
    state.recordNavigation(MacSection::home, std::nullopt, "Conversations");
    // Recording starts in the default tab, which must then keep its content; the digest has to go
    // into a second tab.
    state.startRecording(std::nullopt);

    EXPECT_TRUE(state.openDailyDigest());

    ASSERT_EQ(state.tabs().size(), 2);
    EXPECT_EQ(state.tabs().front(), MacTab::makeDefault());
    EXPECT_EQ(state.activeTab()->itemId, "digest:2026-03-04");
    EXPECT_EQ(history(), QStringList{"read:digest:2026-03-04"});
}

} // namespace
} // namespace keldra
