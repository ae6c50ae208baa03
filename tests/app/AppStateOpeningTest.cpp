/*
 * Checks where an item lands when it is opened. The ordinary opening reuses the active tab if it
 * has the item's section, else a tab that already shows the item, else a new tab; the explicit one
 * looks for a tab with the item and otherwise appends one. Retargeting changes a tab in place if
 * it still shows what the caller expects, and showing a section picks an existing tab or falls
 * back to an empty page. A tab that is recording stands outside these rules and keeps its content.
 * The tests follow tabs, sessions and history together, because one opening can change all three.
 */
#include "AppStateTabsFixture.h"
#include "app/AccountState.h"
#include "app/Navigation.h"

#include <QRegularExpression>

namespace keldra {
namespace {

using OpeningTest = test::AppStateTabsTest;

TEST_F(OpeningTest, AnItemOfTheActiveTabsSectionReplacesItsContent)
{
    const QString tabA = openTab(MacSection::read, "A", "Thread A");
    // Gives the tab a text in its last field, to prove below that the text doesn't carry over to
    // item B.
    state.replaceTabItem(tabA, QString("A"), "Thread A", QString("hello"));

    state.open(MacSection::read, QString("B"), std::nullopt, MacViewHint::default_);

    EXPECT_EQ(state.tabs().size(), 2);
    // The id stays, the title falls back to the section's default because none was passed, and the
    // text is gone.
    EXPECT_EQ(tab(tabA), (MacTab{tabA, MacSection::read, QString("B"), "Thread", MacViewHint::default_, std::nullopt}));
    EXPECT_EQ(state.tabSession(tabA)->itemId(), "B");
    EXPECT_EQ(history(), (QStringList{"read:A", "read:B"}));
}

TEST_F(OpeningTest, OpeningWhatTheActiveTabShowsChangesNothing)
{
    const QString tabA = openTab(MacSection::read, "A", "Thread A");
    const auto tabChanges = countChanges(&AppState::tabsChanged);
    const auto historyChanges = countChanges(&AppState::navHistoryChanged);

    // The item alone decides: a new title and another hint are not applied and no signal is sent.
    state.open(MacSection::read, QString("A"), QString("Other title"), MacViewHint::detail);

    EXPECT_EQ(*tabChanges, 0);
    EXPECT_EQ(*historyChanges, 0);
    EXPECT_EQ(tab(tabA).title, "Thread A");
}

TEST_F(OpeningTest, AnItemShownInAnotherTabBringsThatTabForward)
{
    const QString threadTab = openTab(MacSection::read, "B", "My thread");
    state.selectTab(MacTab::defaultId);

    // Without a title the tab keeps its own. The second opening below passes one, and then the tab
    // is renamed.
    state.open(MacSection::read, QString("B"), std::nullopt, MacViewHint::detail);
    EXPECT_EQ(state.activeTabId(), threadTab);
    EXPECT_EQ(tab(threadTab).title, "My thread");
    EXPECT_EQ(tab(threadTab).viewHint, MacViewHint::default_) << "the hint is kept";

    state.selectTab(MacTab::defaultId);
    state.open(MacSection::read, QString("B"), QString("Renamed"), MacViewHint::default_);
    EXPECT_EQ(state.activeTabId(), threadTab);
    EXPECT_EQ(tab(threadTab).title, "Renamed");
    EXPECT_EQ(state.tabs().size(), 2);
}

TEST_F(OpeningTest, ANewTabGetsTheSectionsDefaultTitle)
{
    const std::pair<MacSection, const char*> cases[] = {
        {MacSection::memories, "Memory"}, {MacSection::work, "Document"}, {MacSection::write, "Document"},
        {MacSection::read, "Thread"},     {MacSection::tasks, "Task"},    {MacSection::email, "Email"},
        {MacSection::person, "Person"},   {MacSection::debug, "Inspector"},
    };
    for (const auto& [section, title] : cases) {
        SCOPED_TRACE(mac_section::toRaw(section).toStdString());
        // Goes back to the home tab before the next case, so the opening doesn't start from the
        // tab the previous case made.
        state.selectTab(MacTab::defaultId);
        state.open(section, QString("item"), std::nullopt, MacViewHint::default_);
        EXPECT_EQ(state.activeTab()->section, section);
        EXPECT_EQ(state.activeTab()->title, title);
    }
    // A home page with an item is titled "Chat"; the one without an item is titled "New Chat".
    state.open(MacSection::home, QString("chat-1"), std::nullopt, MacViewHint::default_);
    EXPECT_EQ(state.activeTab()->title, "Chat");
}

TEST_F(OpeningTest, OpenTabReusesTheTabThatShowsTheItemElseAppendsANewActiveTab)
{
    const QString first = openTab(MacSection::write, "doc-1", "Doc");
    // Tab ids are UUIDs in upper case without braces, grouped 8-4-4-4-12.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(tabIds(), (QStringList{MacTab::defaultId, first}));
    EXPECT_EQ(state.activeTabId(), first);
    // Selection moves the active lifecycle between sessions: the new tab's is on and the default
    // tab's is off.
    EXPECT_EQ(lifecycle(first), Lifecycle::active);
    EXPECT_EQ(lifecycle(MacTab::defaultId), Lifecycle::inactive);

    state.selectTab(MacTab::defaultId);
    // Unlike the ordinary opening, this one also takes over the hint that was passed.
    EXPECT_EQ(state.openTab(MacSection::write, QString("doc-1"), "Renamed", MacViewHint::plan), first);
    EXPECT_EQ(tab(first).title, "Renamed");
    EXPECT_EQ(tab(first).viewHint, MacViewHint::plan);
    EXPECT_EQ(state.activeTabId(), first);
    EXPECT_EQ(state.tabs().size(), 2);

    const QString another = openTab(MacSection::read, "doc-1");
    EXPECT_NE(another, first) << "the same id in another section is another item";
}

TEST_F(OpeningTest, OpenTabWithoutAnItemAlwaysOpensANewTab)
{
    // Without an item there is nothing to match, so even two equal calls make two tabs, and each
    // tab has its own session.
    const QString first = state.openTab(MacSection::home, std::nullopt, "New Chat", MacViewHint::default_);
    const QString second = state.openTab(MacSection::home, std::nullopt, "New Chat", MacViewHint::default_);
    EXPECT_NE(first, second);
    EXPECT_EQ(tabIds(), (QStringList{MacTab::defaultId, first, second}));
    EXPECT_EQ(state.tabSessions().size(), 3u);
}

TEST_F(OpeningTest, TheMemoryBeingRecordedBringsTheRecordingTabForward)
{
    const QString recordingTab = openTab(MacSection::memories, "older", "Old memory");
    // The active tab becomes the recording tab. It still shows "older", so it is the transcript id
    // set next that ties memory M to it.
    state.startRecording(std::nullopt);
    state.account().setActiveTranscriptId(QString("M"));
    const QString other = openTab(MacSection::read, "T");

    state.open(MacSection::memories, QString("M"), std::nullopt, MacViewHint::default_);
    EXPECT_EQ(state.activeTabId(), recordingTab);
    state.selectTab(other);
    EXPECT_EQ(state.openTab(MacSection::memories, QString("M"), "Memory", MacViewHint::default_), recordingTab);
    EXPECT_EQ(state.activeTabId(), recordingTab);
    EXPECT_EQ(lifecycle(recordingTab), Lifecycle::inactive) << "a recording tab's session stays off";

    // Another memory never goes into the recording tab, though it is active and of that section.
    state.open(MacSection::memories, QString("N"), std::nullopt, MacViewHint::default_);
    EXPECT_EQ(tab(recordingTab).itemId, "older");
    EXPECT_EQ(state.activeTab()->itemId, "N");
    EXPECT_EQ(state.tabs().size(), 4);
}

TEST_F(OpeningTest, RetargetTabActsOnlyWhileTheTabShowsWhatTheCallerExpects)
{
    const QString taskTab = openTab(MacSection::tasks, "task-1", "Task");
    state.replaceTabItem(taskTab, QString("task-1"), "Task", QString("first message"));
    const auto tabChanges = countChanges(&AppState::tabsChanged);

    // Four mismatches in turn: another item, another section, no item expected, and a tab id that
    // doesn't exist. None may change the tab or send a signal.
    EXPECT_FALSE(state.retargetTab(taskTab, MacSection::tasks, QString("task-2"), MacSection::write, QString("draft"),
                                   "Draft", MacViewHint::default_));
    EXPECT_FALSE(state.retargetTab(taskTab, MacSection::write, QString("task-1"), MacSection::write, QString("draft"),
                                   "Draft", MacViewHint::default_));
    EXPECT_FALSE(state.retargetTab(taskTab, MacSection::tasks, std::nullopt, MacSection::write, QString("draft"),
                                   "Draft", MacViewHint::default_));
    EXPECT_FALSE(state.retargetTab("missing", MacSection::tasks, QString("task-1"), MacSection::write,
                                   QString("draft"), "Draft", MacViewHint::default_));
    EXPECT_EQ(*tabChanges, 0);

    // Section and item both match now. The tab keeps its id, loses the stored text, and its
    // session follows to the new section and item.
    EXPECT_TRUE(state.retargetTab(taskTab, MacSection::tasks, QString("task-1"), MacSection::write, QString("draft"),
                                  "Draft", MacViewHint::detail));
    EXPECT_EQ(tab(taskTab), (MacTab{taskTab, MacSection::write, QString("draft"), "Draft", MacViewHint::detail, std::nullopt}));
    EXPECT_EQ(state.tabSession(taskTab)->section(), MacSection::write);
    EXPECT_EQ(state.tabSession(taskTab)->itemId(), "draft");
    // The tab is active, so the change counts as a visit. The entry's hint is the new one, which
    // could not be so if it were recorded before the tab changed.
    EXPECT_EQ(history().last(), "write:draft");
    EXPECT_EQ(state.navHistory().last().viewHint, MacViewHint::detail) << "recorded after the tab changed";
}

TEST_F(OpeningTest, RetargetingATabInTheBackgroundRecordsNothing)
{
    const QString background = openTab(MacSection::tasks, "task-1");
    state.selectTab(MacTab::defaultId);
    const QStringList before = history();
    // The item stays the same and just title and hint change. That is a valid retarget, but the
    // default tab is the active one, so it is no visit.
    EXPECT_TRUE(state.retargetTab(background, MacSection::tasks, QString("task-1"), MacSection::tasks,
                                  QString("task-1"), "Plan", MacViewHint::plan));
    EXPECT_EQ(history(), before);
}

TEST_F(OpeningTest, ShowSectionStaysOnATabOfTheSectionAndMarksTheSidebarSection)
{
    openTab(MacSection::tasks, "task-1");
    ASSERT_EQ(state.navHistory().last().destination, MacSection::home);
    const QString active = *state.activeTabId();

    // Tasks tabs count as part of the work section, so the active tab can stay; the last entry's
    // destination turns from home to work.
    state.showSection(MacSection::work);

    EXPECT_EQ(state.navigation().selectedSection(), MacSection::work);
    EXPECT_EQ(state.activeTabId(), active);
    EXPECT_EQ(state.navHistory().last().destination, MacSection::work);
}

TEST_F(OpeningTest, ShowSectionSelectsTheFirstTabOfTheSection)
{
    const QString firstMemory = openTab(MacSection::memories, "m1");
    openTab(MacSection::memories, "m2");
    const QString document = openTab(MacSection::write, "d1");
    const QString chat = openTab(MacSection::home, "c1");
    state.selectTab(MacTab::defaultId);

    // Two tabs show memories, and the first in tab order wins, not the one visited last.
    state.showSection(MacSection::memories);
    EXPECT_EQ(state.activeTabId(), firstMemory);
    // A tab of the write section answers for work as well.
    state.showSection(MacSection::work);
    EXPECT_EQ(state.activeTabId(), document);
    state.showSection(MacSection::home);
    EXPECT_EQ(state.activeTabId(), chat) << "the item-less home page does not count";
}

TEST_F(OpeningTest, ShowSectionWithoutATabOfTheSectionShowsItsEmptyPageInTheActiveTab)
{
    // Holds the section asked for, the section the tab then has, and its title. They differ for
    // work, whose empty page is a new document in the write section.
    const std::tuple<MacSection, MacSection, const char*> cases[] = {
        {MacSection::home, MacSection::home, "New Chat"},
        {MacSection::work, MacSection::write, "New Document"},
        {MacSection::email, MacSection::email, "Email"},
        {MacSection::read, MacSection::read, "New Thread"},
        {MacSection::memories, MacSection::memories, "New Memory"},
        {MacSection::debug, MacSection::debug, "Inspector"},
    };
    for (const auto& [section, shown, title] : cases) {
        SCOPED_TRACE(mac_section::toRaw(section).toStdString());
        // A new state per case, since the page must go into a lone default tab; tabs left by an
        // earlier case could be selected instead.
        AppState fresh;
        fresh.showSection(section);
        ASSERT_EQ(fresh.tabs().size(), 1);
        EXPECT_EQ(fresh.tabs().front(),
                  (MacTab{MacTab::defaultId, shown, std::nullopt, title, MacViewHint::default_, std::nullopt}));
        // The sidebar marks the section asked for, even where the tab has another one.
        EXPECT_EQ(fresh.navigation().selectedSection(), section);
    }
}

} // namespace
} // namespace keldra
