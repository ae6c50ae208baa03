/*
 * Checks the requests that one part of the app leaves for another in the account state: an action
 * for a memory, or a step for a plan. They are stored by item id and removed when taken, so a
 * second take finds nothing. Opening a memory both shows it in a tab and queues its action.
 */
#include "AppStateTabsFixture.h"
#include "app/AccountState.h"

namespace keldra {
namespace {

using HandOffsTest = test::AppStateTabsTest;
using Action = AppState::MacMemoryAction;

TEST_F(HandOffsTest, TheNewestMemoryActionWinsAndIsTakenOnce)
{
    state.openMemory("m1", Action::regenerateSummary, "Standup");
    state.openMemory("m1", Action::retranscribe, "Standup");
    EXPECT_EQ(state.activeTab()->itemId, "m1");
    EXPECT_EQ(state.activeTab()->title, "Standup");
    EXPECT_EQ(state.tabs().size(), 2);

    // Counting starts after both openings, so the expected single change comes from the one
    // successful take; takes that find nothing send no signal.
    const auto changes = countChanges(state.account(), &AccountState::pendingMemoryActionsChanged);
    EXPECT_EQ(state.account().takePendingMemoryAction("other"), std::nullopt);
    EXPECT_EQ(*changes, 0);
    EXPECT_EQ(state.account().takePendingMemoryAction("m1"), Action::retranscribe);
    EXPECT_EQ(state.account().takePendingMemoryAction("m1"), std::nullopt);
    EXPECT_EQ(*changes, 1);
}

TEST_F(HandOffsTest, OpeningAMemoryTheActiveTabShowsOnlyQueuesTheAction)
{
    const QString tabId = openTab(MacSection::memories, "m1", "Mine");
    const QList<MacTab> tabs = state.tabs();

    // The tab already shows m1, so even the different title is ignored and the action alone is
    // stored.
    state.openMemory("m1", Action::regenerateSummary, "Other title");

    EXPECT_EQ(state.tabs(), tabs);
    EXPECT_EQ(state.account().pendingMemoryActions().at("m1"), Action::regenerateSummary);
    EXPECT_EQ(state.activeTabId(), tabId);
}

TEST_F(HandOffsTest, APlanStepIsTakenOnce)
{
    // Taking the step of task-1 must leave the one of task-2 in place.
    state.account().setPendingPlanSteps({{"task-1", "step-2"}, {"task-2", "step-9"}});
    EXPECT_EQ(state.account().takePendingPlanSteps("task-1"), "step-2");
    EXPECT_EQ(state.account().takePendingPlanSteps("task-1"), std::nullopt);
    EXPECT_EQ(state.account().pendingPlanSteps(), (std::map<QString, QString>{{"task-2", "step-9"}}));
}

} // namespace
} // namespace keldra
