/*
 * Checks the navigation history: which visits add an entry, what an entry remembers and where
 * stepping back or forward leads. Visits are appended after the current index, which cuts off
 * entries beyond it, and a repeat of the current item at the end adds nothing. Stepping moves the
 * index and opens the entry's item without recording a visit. The history and the tabs are
 * separate state, so an entry can outlive the tab it came from.
 */
#include "AppStateTabsFixture.h"
#include "app/Navigation.h"

namespace keldra {
namespace {

using HistoryTest = test::AppStateTabsTest;

TEST_F(HistoryTest, AnEmptyHistoryCannotStepAndTheFirstVisitBecomesEntryZero)
{
    // With no entries the index is -1, and neither step may move it or touch the tabs.
    state.goBack();
    state.goForward();
    EXPECT_EQ(state.navHistoryIndex(), -1);
    EXPECT_EQ(state.tabs().size(), 1);

    state.recordNavigation(MacSection::read, QString("t1"), "Thread");
    EXPECT_EQ(history(), QStringList{"read:t1"});
    EXPECT_EQ(state.navHistoryIndex(), 0);
}

TEST_F(HistoryTest, AnEntryRemembersTheSidebarSectionAndTheActiveTab)
{
    // Opening the tab records the first entry, so the two explicit visits below become entries 1
    // and 2.
    const QString tabId = state.openTab(MacSection::tasks, QString("task-1"), "Plan", MacViewHint::plan);
    state.navigation().setSelectedSection(MacSection::work);
    state.recordNavigation(MacSection::write, QString("d1"), "Doc");
    // A marked read section is not kept as the destination: entry 2 gets home, whereas the marked
    // work section is kept in entry 1.
    state.navigation().setSelectedSection(MacSection::read);
    state.recordNavigation(MacSection::write, QString("d2"), "Doc 2");

    const MacNavEntry& first = state.navHistory()[0];
    EXPECT_EQ(first.title, "Plan");
    EXPECT_EQ(first.destination, MacSection::home);
    EXPECT_EQ(first.viewHint, MacViewHint::plan);
    EXPECT_EQ(first.tabId, tabId);
    EXPECT_EQ(state.navHistory()[1].destination, MacSection::work);
    EXPECT_EQ(state.navHistory()[2].destination, MacSection::home) << "a page opened from home keeps home marked";
}

TEST_F(HistoryTest, VisitingTheCurrentItemAgainAtTheEndAddsNothing)
{
    const QString tabId = openTab(MacSection::read, "t1");
    // Opening the tab, selecting it and recording the same item make three visits in a row but one
    // entry.
    state.selectTab(tabId);
    state.recordNavigation(MacSection::read, QString("t1"), "Another title");
    EXPECT_EQ(history(), QStringList{"read:t1"});

    // Whatever the title, hint or tab, the same item is the same visit; another item is not.
    state.recordNavigation(MacSection::read, std::nullopt, "New Thread");
    // Neither visit has an item, so the section alone tells them apart.
    state.recordNavigation(MacSection::write, std::nullopt, "New Document");
    EXPECT_EQ(history(), (QStringList{"read:t1", "read:", "write:"}));
}

TEST_F(HistoryTest, ANewVisitAfterSteppingBackDropsTheForwardEntries)
{
    for (const char* item : {"a", "b", "c", "d"})
        state.recordNavigation(MacSection::read, QString(item), "Thread");
    // Four visits leave the index at 3; two steps back make it 1, which is item b.
    state.goBack();
    state.goBack();
    ASSERT_EQ(state.navHistoryIndex(), 1);
    EXPECT_EQ(state.activeTab()->itemId, "b");

    // Recording at index 1 drops c and d and appends e at index 2. That is the end again, so the
    // step forward below has nowhere to go.
    state.open(MacSection::read, QString("e"), std::nullopt, MacViewHint::default_);
    EXPECT_EQ(history(), (QStringList{"read:a", "read:b", "read:e"}));
    EXPECT_EQ(state.navHistoryIndex(), 2);
    state.goForward();
    EXPECT_EQ(state.navHistoryIndex(), 2);
}

TEST_F(HistoryTest, SelectingTheCurrentTabAfterSteppingBackStartsANewBranch)
{
    const QString tabA = openTab(MacSection::read, "a");
    openTab(MacSection::write, "b");
    openTab(MacSection::tasks, "c");
    state.goBack();
    state.goBack();
    ASSERT_EQ(state.activeTabId(), tabA);

    // The index is 0 and two entries lie ahead, so the rule against repeats doesn't apply: b and c
    // are dropped and a second visit to a is appended.
    state.selectTab(tabA);
    EXPECT_EQ(history(), (QStringList{"read:a", "read:a"}));
    EXPECT_EQ(state.navHistoryIndex(), 1);
}

TEST_F(HistoryTest, SteppingBackOpensTheEntryByTheOrdinaryRules)
{
    const QString threadTab = openTab(MacSection::read, "t1");
    const QString otherThreadTab = openTab(MacSection::read, "t2");
    const QString memoryTab = openTab(MacSection::memories, "m1");
    state.selectTab(otherThreadTab);
    ASSERT_EQ(history(), (QStringList{"read:t1", "read:t2", "memories:m1", "read:t2"}));

    // The active tab is of the entry's section: the item goes into it, though another tab shows it.
    state.goBack();
    state.goBack();
    EXPECT_EQ(state.activeTabId(), otherThreadTab);
    EXPECT_EQ(state.activeTab()->itemId, "t2");
    state.goBack();
    EXPECT_EQ(state.activeTabId(), otherThreadTab);
    EXPECT_EQ(tab(otherThreadTab).itemId, "t1");
    EXPECT_EQ(tab(threadTab).itemId, "t1");

    // Another section: the first tab that shows the item is selected, else a new tab opens.
    state.goForward();
    state.goForward();
    EXPECT_EQ(state.activeTabId(), memoryTab);
    state.goForward();
    state.closeTab(memoryTab);
    ASSERT_EQ(state.activeTabId(), otherThreadTab);
    // The tab of m1 is closed but its entry remains, so the step has to open a new tab for it.
    state.goBack();
    EXPECT_EQ(state.activeTab()->itemId, "m1");
    EXPECT_NE(state.activeTabId(), memoryTab);
    EXPECT_EQ(history(), (QStringList{"read:t1", "read:t2", "memories:m1", "read:t2"}))
        << "stepping records nothing";
}

TEST_F(HistoryTest, SteppingToAnItemlessEntrySelectsAnItemlessTabOfItsSection)
{
    state.recordNavigation(MacSection::email, std::nullopt, "Email");
    const QString threadTab = openTab(MacSection::read, "t1");
    const QList<MacTab> tabs = state.tabs();
    // Marks a section other than the entry's destination, so that the change back to home can be
    // seen.
    state.navigation().setSelectedSection(MacSection::memories);

    // No open tab belongs to the email section, so the tabs and the active one stay as they are.
    state.goBack();
    EXPECT_EQ(state.navigation().selectedSection(), MacSection::home) << "the entry's destination";
    EXPECT_EQ(state.tabs(), tabs);
    EXPECT_EQ(state.activeTabId(), threadTab);

    state.goForward();
    state.recordNavigation(MacSection::home, std::nullopt, "Conversations");
    state.goBack();
    state.goForward();
    EXPECT_EQ(state.activeTabId(), MacTab::defaultId);
}

TEST_F(HistoryTest, AnEntryWithoutDestinationSelectsItsOwnSection)
{
    // Entries built from section and item alone carry no destination.
    state.setNavHistory({MacNavEntry(MacSection::memories, QString("m1")), MacNavEntry(MacSection::read, QString("t1"))});
    state.setNavHistoryIndex(1);
    state.goBack();
    EXPECT_EQ(state.navigation().selectedSection(), MacSection::memories);
    EXPECT_FALSE(state.isNavigatingHistory());
    // Recorded at index 0, so the visit to t1 is cut off. If the navigating flag were still set,
    // nothing would be recorded.
    state.open(MacSection::write, QString("d1"), std::nullopt, MacViewHint::default_);
    EXPECT_EQ(history(), (QStringList{"memories:m1", "write:d1"})) << "recording works again afterwards";
}

TEST_F(HistoryTest, TheHistoryHasNoCap)
{
    for (int index = 0; index < 500; ++index)
        state.recordNavigation(MacSection::read, QString::number(index), "Thread");
    EXPECT_EQ(state.navHistory().size(), 500);
    EXPECT_EQ(state.navHistoryIndex(), 499);
}

} // namespace
} // namespace keldra
