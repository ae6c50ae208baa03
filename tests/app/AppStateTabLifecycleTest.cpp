/*
 * Checks how tabs are closed, retargeted and reordered, and how each tab's session follows.
 * AppState keeps the list of tabs, the active tab, one session per tab, email links keyed by tab
 * id and a history of visits, and a change to one must be matched in the others. A closed tab's
 * session is disposed, and a tab given a new item passes it on to its session unless that has been
 * disposed. Closing is refused for the last tab and for the tab of a running recording.
 */
#include "AppStateTabsFixture.h"
#include "app/AccountState.h"

#include <QUrl>

namespace keldra {
namespace {

using TabLifecycleTest = test::AppStateTabsTest;

TEST_F(TabLifecycleTest, TheLastTabCannotBeClosed)
{
    state.closeTab(MacTab::defaultId);
    EXPECT_EQ(tabIds(), QStringList{MacTab::defaultId});
    // Section and item both match here, so the refusal comes from this being the last tab.
    EXPECT_FALSE(state.closeTab(MacTab::defaultId, MacSection::home, std::nullopt));
    EXPECT_EQ(lifecycle(MacTab::defaultId), Lifecycle::active);
}

TEST_F(TabLifecycleTest, ClosingTheActiveTabSelectsTheTabThatTakesItsPlace)
{
    const QString second = openTab(MacSection::read, "t1");
    state.selectTab(MacTab::defaultId);
    // The default tab is first, so the tab after it moves into its position and is selected.
    state.closeTab(MacTab::defaultId);
    EXPECT_EQ(tabIds(), QStringList{second});
    EXPECT_EQ(state.activeTabId(), second);
    EXPECT_EQ(lifecycle(second), Lifecycle::active);

    const QString third = openTab(MacSection::read, "t2");
    const QString last = openTab(MacSection::read, "t3");
    // No tab follows this one, so the selection falls back to the one before it.
    state.closeTab(last);
    EXPECT_EQ(state.activeTabId(), third) << "the new last tab";
    EXPECT_EQ(history().last(), "read:t2") << "the selection is recorded";

    state.closeTab(second);
    EXPECT_EQ(state.activeTabId(), third) << "closing another tab keeps the selection";
    EXPECT_EQ(tabIds(), QStringList{third});
}

TEST_F(TabLifecycleTest, AClosedTabLosesItsSessionAndEmailLinkAndItsSessionEnds)
{
    const QString emailTab = openTab(MacSection::email, "mail-1");
    state.setEmailTabLinks({{emailTab, QUrl("https://mail.example/1")}, {MacTab::defaultId, QUrl("https://mail.example/2")}});
    // Fetched before closing, since the lookup by tab id gives null afterwards.
    const auto session = state.tabSession(emailTab);

    state.closeTab(emailTab);

    EXPECT_EQ(session->lifecycle(), Lifecycle::disposed);
    EXPECT_EQ(state.tabSession(emailTab), nullptr);
    // Only the closed tab's link is removed; the default tab's stays.
    EXPECT_EQ(state.emailTabLinks().size(), 1u);
    EXPECT_EQ(state.tabSessions().size(), 1u);
    EXPECT_EQ(state.activeTabSession(), state.tabSession(MacTab::defaultId));
}

TEST_F(TabLifecycleTest, ConditionalCloseActsOnlyWhileTheTabShowsTheItem)
{
    const QString tabId = openTab(MacSection::memories, "m1");
    // Each of the three calls differs from the open tab in one argument: the item, the section,
    // then the tab id.
    EXPECT_FALSE(state.closeTab(tabId, MacSection::memories, QString("m2")));
    EXPECT_FALSE(state.closeTab(tabId, MacSection::read, QString("m1")));
    EXPECT_FALSE(state.closeTab("missing", MacSection::memories, QString("m1")));
    EXPECT_EQ(state.tabs().size(), 2);
    EXPECT_TRUE(state.closeTab(tabId, MacSection::memories, QString("m1")));
    EXPECT_EQ(tabIds(), QStringList{MacTab::defaultId});
}

TEST_F(TabLifecycleTest, TheRecordingTabStaysOpenUntilTheRecordingEnds)
{
    const QString recordingTab = openTab(MacSection::memories, "m1");
    state.startRecording(std::nullopt);

    // Both forms of closing are refused, the second although section and item match.
    state.closeTab(recordingTab);
    EXPECT_FALSE(state.closeTab(recordingTab, MacSection::memories, QString("m1")));
    EXPECT_EQ(state.tabs().size(), 2);

    // Clearing the flag also releases the tab, after which the same conditional close goes
    // through.
    state.account().setIsRecording(false);
    EXPECT_TRUE(state.closeTab(recordingTab, MacSection::memories, QString("m1")));
}

TEST_F(TabLifecycleTest, ShowingAnItemWhileTheRecordingTabIsActiveOpensANewTab)
{
    state.startRecording(std::nullopt);
    const QList<MacTab> before = state.tabs();

    state.showInActiveTab(MacSection::read, QString("t1"), "Thread", MacViewHint::default_);

    // The recording tab is left exactly as it was, and the thread opens beside it.
    EXPECT_EQ(state.tabs().front(), before.front());
    ASSERT_EQ(state.tabs().size(), 2);
    EXPECT_EQ(state.activeTab()->itemId, "t1");
}

TEST_F(TabLifecycleTest, ShowInActiveTabChangesTheTabInPlaceAndRetargetsItsSession)
{
    // Leaves a text in the tab, which must be gone once another item is shown.
    state.replaceTabItem(MacTab::defaultId, QString("new-1"), "New Chat", QString("hi"));
    state.showInActiveTab(MacSection::person, QString("ann@example.com"), "Ann", MacViewHint::detail);

    EXPECT_EQ(state.tabs(), (QList<MacTab>{{MacTab::defaultId, MacSection::person, QString("ann@example.com"), "Ann",
                                            MacViewHint::detail, std::nullopt}}));
    const auto session = state.activeTabSession();
    EXPECT_EQ(session->section(), MacSection::person);
    EXPECT_EQ(session->itemId(), "ann@example.com");
    // One entry only: replacing the item is not a visit, showing one is.
    EXPECT_EQ(history(), QStringList{"person:ann@example.com"});
}

TEST_F(TabLifecycleTest, UpdateTabIsACompareAndSetOfTheItem)
{
    EXPECT_TRUE(state.updateTab(MacTab::defaultId, MacSection::home, std::nullopt, QString("conv-1"), "Chat", std::nullopt));
    EXPECT_EQ(state.tabs().front().itemId, "conv-1");
    EXPECT_EQ(state.tabs().front().title, "Chat");
    EXPECT_EQ(state.activeTabSession()->itemId(), "conv-1");
    // The expected item is still empty, but the tab now holds conv-1, so the stale caller loses.
    // The next two calls fail on a wrong section and an unknown tab.
    EXPECT_FALSE(state.updateTab(MacTab::defaultId, MacSection::home, std::nullopt, QString("conv-2"), "Chat", std::nullopt));
    EXPECT_FALSE(state.updateTab(MacTab::defaultId, MacSection::read, QString("conv-1"), QString("conv-2"), "Chat", std::nullopt));
    EXPECT_FALSE(state.updateTab("missing", MacSection::home, QString("conv-1"), QString("conv-2"), "Chat", std::nullopt));
    EXPECT_EQ(state.tabs().front().itemId, "conv-1");
    EXPECT_TRUE(state.navHistory().isEmpty()) << "not a visit";
}

TEST_F(TabLifecycleTest, ReplaceTabItemKeepsSectionAndHintAndSparesADisposedSession)
{
    const QString tabId = state.openTab(MacSection::email, QString("mail-1"), "Email", MacViewHint::detail);
    // Disposed while its tab stays open, so the session has to keep mail-1 when the tab moves on
    // to mail-2.
    state.tabSession(tabId)->dispose();
    // Connected after the tab is opened, so that visit is not counted.
    const auto historyChanges = countChanges(&AppState::navHistoryChanged);

    state.replaceTabItem(tabId, QString("mail-1"), "Subject", std::nullopt);
    state.replaceTabItem(tabId, QString("mail-2"), "Other", QString("text"));

    EXPECT_EQ(tab(tabId), (MacTab{tabId, MacSection::email, QString("mail-2"), "Other", MacViewHint::detail, QString("text")}));
    EXPECT_EQ(state.tabSession(tabId)->itemId(), "mail-1");
    EXPECT_EQ(*historyChanges, 0);
}

TEST_F(TabLifecycleTest, DraggingATabDropsItAfterOrBeforeTheTarget)
{
    const QString two = openTab(MacSection::read, "2");
    const QString three = openTab(MacSection::read, "3");
    const QString four = openTab(MacSection::read, "4");
    const QString one = MacTab::defaultId;
    // A tab dragged to the right lands after its target, one dragged to the left lands before it.
    // Moving one onto three gives two, three, one, four; moving four onto two gives one, four,
    // two, three. The tab itself or an unknown target changes nothing.
    const struct {
        QString dragged;
        QString target;
        QStringList order;
    } cases[] = {
        {one, three, {two, three, one, four}},
        {four, two, {one, four, two, three}},
        {two, two, {one, two, three, four}},
        {two, "missing", {one, two, three, four}},
    };
    for (const auto& drag : cases) {
        // Each drag starts again from the order one, two, three, four.
        AppState fresh;
        QList<MacTab> tabs = state.tabs();
        fresh.setTabs(tabs);
        fresh.setActiveTabId(four);
        fresh.moveTab(drag.dragged, drag.target);
        QStringList order;
        for (const MacTab& tab : fresh.tabs())
            order.append(tab.id);
        EXPECT_EQ(order, drag.order);
        // The selection goes by tab id, so it stays on four also when four itself is moved.
        EXPECT_EQ(fresh.activeTabId(), four);
    }
}

} // namespace
} // namespace keldra
