/*
 * Follows a recording from start to end and checks what happens to the tab it was started in.
 * startRecording ties the recording to the active tab, whose session then stays inactive until the
 * recording stops. The running flag, session id, template and tab id are kept on the account,
 * while the tabs and their sessions belong to the state. A recording ends by clearing the flag, by
 * endRecording, or by finishRecording with the id of the memory that takes over the tab.
 */
#include "AppStateTabsFixture.h"
#include "app/AccountState.h"
#include "app/Navigation.h"

namespace keldra {
namespace {

using RecordingTest = test::AppStateTabsTest;

TEST_F(RecordingTest, TheActiveTabBecomesTheRecordingTabAndASecondStartChangesNothing)
{
    const QString tabId = openTab(MacSection::read, "t1");
    state.startRecording(std::nullopt);
    // Kept to prove that the second start neither begins a new session nor moves the recording to
    // the tab selected by then.
    const QUuid sessionId = state.account().recordingSessionId();

    EXPECT_TRUE(state.account().isRecording());
    EXPECT_EQ(state.account().recordingTabId(), tabId);
    EXPECT_EQ(state.account().recordingTemplateId(), std::nullopt);
    EXPECT_TRUE(state.isShowingRecordingTab());
    EXPECT_EQ(lifecycle(tabId), Lifecycle::inactive);
    EXPECT_EQ(state.tabs().size(), 2) << "no tab is opened for a recording";

    state.selectTab(MacTab::defaultId);
    // The type is ignored along with the rest of the call, so the template stays unset.
    state.startRecording(MemoryType::standup);
    EXPECT_EQ(state.account().recordingSessionId(), sessionId);
    EXPECT_EQ(state.account().recordingTabId(), tabId);
    EXPECT_EQ(state.account().recordingTemplateId(), std::nullopt);
    // Depends on the selected tab as well: the recording still runs, but the default tab is in
    // front.
    EXPECT_FALSE(state.isShowingRecordingTab());
}

TEST_F(RecordingTest, TheRecordingTemplateIsTheTypesContextPack)
{
    const std::pair<MemoryType, const char*> cases[] = {
        {MemoryType::meeting, "meeting-notes"},
        {MemoryType::oneOnOne, "1-1-notes"},
        {MemoryType::textNote, "text-note"},
        {MemoryType::interview, "interview-notes"},
    };
    for (const auto& [type, pack] : cases) {
        // A start is ignored while a recording runs, so a single state could not go through all
        // the types.
        AppState fresh;
        const QUuid before = fresh.account().recordingSessionId();
        fresh.startRecording(type);
        EXPECT_EQ(fresh.account().recordingTemplateId(), pack);
        EXPECT_NE(fresh.account().recordingSessionId(), before);
    }
}

TEST_F(RecordingTest, TheRecordingTabsSessionStaysOffWhileTheRecordingRuns)
{
    state.startRecording(std::nullopt);
    const QString other = openTab(MacSection::read, "t1");
    EXPECT_EQ(lifecycle(MacTab::defaultId), Lifecycle::inactive);
    EXPECT_EQ(lifecycle(other), Lifecycle::active);

    // Selecting the recording tab turns the other session off without turning its own on, so
    // neither of the two is active.
    state.selectTab(MacTab::defaultId);
    EXPECT_EQ(lifecycle(MacTab::defaultId), Lifecycle::inactive);
    EXPECT_EQ(lifecycle(other), Lifecycle::inactive);

    state.account().setIsRecording(false);
    EXPECT_EQ(lifecycle(MacTab::defaultId), Lifecycle::active) << "the active recording tab comes back on";
    EXPECT_EQ(state.account().recordingTabId(), std::nullopt);
}

TEST_F(RecordingTest, StoppingInTheBackgroundClearsTheTabWithoutActivatingIt)
{
    state.startRecording(std::nullopt);
    const QString other = openTab(MacSection::read, "t1");
    // Connected before the two stops: the first changes the flag and signals, the second finds it
    // already false and stays silent.
    const auto changes = countChanges(state.account(), &AccountState::isRecordingChanged);

    state.account().setIsRecording(false);
    state.account().setIsRecording(false);

    EXPECT_EQ(*changes, 1);
    // Another tab is selected, so the former recording tab is released but not switched on.
    EXPECT_EQ(lifecycle(MacTab::defaultId), Lifecycle::inactive);
    EXPECT_EQ(state.account().recordingTabId(), std::nullopt);
    EXPECT_EQ(state.activeTabId(), other);
    EXPECT_EQ(state.tabs().front(), MacTab::makeDefault()) << "the tab keeps its content";
}

TEST_F(RecordingTest, FinishingTurnsTheRecordingTabIntoTheMemorysTab)
{
    const QString recordingTab = openTab(MacSection::home, "chat-1");
    // Gives the tab a text of its own; the comparison after finishing expects that field to be
    // empty again.
    state.replaceTabItem(recordingTab, QString("chat-1"), "Chat", QString("unsent"));
    state.startRecording(MemoryType::meeting);
    state.account().setActiveTranscriptId(QString("m1"));
    // Finishing happens with this tab in front, so the recording tab has to be selected again by
    // finishRecording.
    const QString other = openTab(MacSection::read, "t1");

    state.finishRecording("m1");

    EXPECT_FALSE(state.account().isRecording());
    EXPECT_EQ(state.account().activeTranscriptId(), std::nullopt);
    EXPECT_EQ(state.account().recordingTabId(), std::nullopt);
    EXPECT_EQ(state.navigation().selectedSection(), MacSection::memories);
    EXPECT_EQ(tab(recordingTab),
              (MacTab{recordingTab, MacSection::memories, QString("m1"), "Memory", MacViewHint::default_, std::nullopt}));
    EXPECT_EQ(state.activeTabId(), recordingTab);
    EXPECT_EQ(lifecycle(recordingTab), Lifecycle::active);
    EXPECT_EQ(state.tabSession(recordingTab)->itemId(), "m1");
    EXPECT_EQ(tab(other).itemId, "t1");
    // Turning into the memory's tab counts as a visit and enters the history.
    EXPECT_EQ(history().last(), "memories:m1");
    EXPECT_EQ(state.tabs().size(), 3);
}

TEST_F(RecordingTest, EndingWithoutAMemoryGivesTheTabBackAsItWasAndAllowsANewRecording)
{
    const QString recordingTab = openTab(MacSection::read, "t1");
    state.startRecording(std::nullopt);
    const QUuid first = state.account().recordingSessionId();
    // The whole list is compared afterwards, so a changed title or item would show up as well as
    // an extra tab.
    const auto before = state.tabs();

    state.endRecording();

    EXPECT_FALSE(state.account().isRecording());
    EXPECT_EQ(state.account().recordingTabId(), std::nullopt);
    EXPECT_EQ(state.tabs(), before) << "no memory tab is made";
    EXPECT_EQ(state.activeTabId(), recordingTab);
    EXPECT_EQ(lifecycle(recordingTab), Lifecycle::active);
    EXPECT_FALSE(state.isShowingRecordingTab());

    state.startRecording(std::nullopt);
    EXPECT_TRUE(state.account().isRecording());
    // The flag was cleared by endRecording, so this start is accepted and gets a fresh session id.
    EXPECT_NE(state.account().recordingSessionId(), first);
}

TEST_F(RecordingTest, FinishingAfterTheRecordingTabWentAwayOpensTheMemoryInANewTab)
{
    const QString recordingTab = openTab(MacSection::read, "t1");
    state.startRecording(std::nullopt);
    // Replacing the whole list removes the recording tab, which closeTab refuses to do while the
    // recording runs.
    state.setTabs({MacTab::makeDefault()});

    state.finishRecording("m1");

    // With its tab gone the memory is not lost: it is added next to the default tab and selected.
    ASSERT_EQ(state.tabs().size(), 2);
    EXPECT_EQ(state.activeTab()->section, MacSection::memories);
    EXPECT_EQ(state.activeTab()->itemId, "m1");
    EXPECT_EQ(state.activeTab()->title, "Memory");
    EXPECT_NE(state.activeTabId(), recordingTab);
}

} // namespace
} // namespace keldra
