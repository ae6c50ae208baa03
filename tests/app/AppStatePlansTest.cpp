/*
 * Checks how a document's tab leads to the plan of its task, and which tab receives a plan or
 * document opened from the work list or from another tab. A test puts rows into the shared work
 * list, opens tabs on the state, then calls PlanContainers and reads back the tabs, the active tab
 * and the plan steps left pending on the account. plans() builds a new PlanContainers for each
 * call, so what one call leaves for the next is held outside that object. The order in which tabs
 * are opened and selected matters, because the active tab and the navigation history decide where
 * a target lands.
 */
#include "AppStatePlansFixture.h"
#include "app/AccountState.h"

namespace keldra {
namespace {

using PlansTest = test::AppStatePlansTest;

TEST_F(PlansTest, GoToPlanShowsThePlanInTheDocumentsTab)
{
    setTwoContainers();
    const QString documentTab = openTab(MacSection::write, "D1");
    ASSERT_TRUE(plans().canOpenPlanContainer(documentTab));

    plans().openPlanContainer(documentTab);

    // Still two tabs: the plan takes over the tab the document was in.
    EXPECT_EQ(tabIds(), (QStringList{MacTab::defaultId, documentTab}));
    // The item becomes the task id T1, not the plan's own id P1, while the title comes from the
    // plan asset.
    EXPECT_EQ(tab(documentTab), (MacTab{documentTab, MacSection::tasks, QString("T1"), "The plan", MacViewHint::plan, std::nullopt}));
    EXPECT_EQ(state.activeTabId(), documentTab);
    // D1 carries action s1 and P1 lists s1 and s2, so s1 is left pending under the task id.
    EXPECT_EQ(state.account().pendingPlanSteps(), (std::map<QString, QString>{{"T1", "s1"}}));
    EXPECT_EQ(plans().planContainerItem(tab(documentTab))->row.taskId, "T1");
}

TEST_F(PlansTest, GoToPlanSelectsATabThatAlreadyShowsThePlan)
{
    setTwoContainers();
    const QString planTab = openPlanTab("T1");
    const QString documentTab = openTab(MacSection::write, "D1");

    plans().openPlanContainer(documentTab);

    EXPECT_EQ(state.activeTabId(), planTab);
    // With a plan tab for T1 already open, the document tab is not converted; default, plan and
    // document make three.
    EXPECT_EQ(tab(documentTab).itemId, "D1");
    EXPECT_EQ(state.tabs().size(), 3);
}

TEST_F(PlansTest, TheDocumentsStepIsHandedToThePlanOnlyWhenThePlanCanShowIt)
{
    // A non-empty action id is handed over unless a plan with a step list lacks it. A missing list
    // and an empty one differ: with no list s1 passes, with an empty list it is dropped. The plan
    // may head the group or be its hidden plan, in which case the document itself is the root.
    const struct {
        const char* name;
        WorkListItem item;
        std::optional<QString> step;
    } cases[] = {
        {"listed step", group("T", plan("P", std::vector<QString>{"s0", "s1"}), {document("D", QString("s1"))}), "s1"},
        {"plan without step list", group("T", plan("P", std::nullopt), {document("D", QString("s1"))}), "s1"},
        {"hidden plan listing it", group("T", document("D", QString("s1")), {}, plan("P", std::vector<QString>{"s1"})), "s1"},
        {"no plan at all", group("T", document("D", QString("s1"))), "s1"},
        {"unlisted step", group("T", plan("P", std::vector<QString>{"s2"}), {document("D", QString("s1"))}), std::nullopt},
        {"empty step list", group("T", plan("P", std::vector<QString>{}), {document("D", QString("s1"))}), std::nullopt},
        {"empty action", group("T", plan("P", std::nullopt), {document("D", QString(""))}), std::nullopt},
        {"no action", group("T", plan("P", std::nullopt), {document("D")}), std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // A new state per case keeps a pending step or a tab of one case out of the next.
        AppState fresh;
        SharedWorkList::of(fresh).model()->setSnapshot(WorkListSnapshot{{example.item}});
        const QString documentTab = fresh.openTab(MacSection::write, QString("D"), "Doc", MacViewHint::default_);
        PlanContainers(fresh).openPlanContainer(documentTab);
        EXPECT_EQ(fresh.account().takePendingPlanSteps("T"), example.step);
        // The plan opens in all the cases, also when no step goes with it.
        EXPECT_EQ(fresh.activeTab()->section, MacSection::tasks);
    }
}

TEST_F(PlansTest, TheRecordingTabKeepsItsDocumentWhenGoingToThePlan)
{
    setTwoContainers();
    const QString documentTab = openTab(MacSection::write, "D1");
    // Recording attaches to the active tab, so this must come while the document tab is still
    // selected.
    state.startRecording(std::nullopt);

    plans().openPlanContainer(documentTab);
    EXPECT_EQ(tab(documentTab).itemId, "D1");
    const QString planTab = *state.activeTabId();
    EXPECT_EQ(tab(planTab).itemId, "T1");
    EXPECT_EQ(tab(planTab).viewHint, MacViewHint::plan);

    state.selectTab(documentTab);
    // The second trip finds the plan tab made by the first one, so the count stays at three.
    plans().openPlanContainer(documentTab);
    EXPECT_EQ(state.activeTabId(), planTab);
    EXPECT_EQ(state.tabs().size(), 3);
    // D1 belongs to T1, yet the tab does not count as showing that container while it is the
    // recording tab.
    EXPECT_FALSE(plans().tabShowsPlanContainerOf(documentTab, "T1"));
}

TEST_F(PlansTest, FromTheWorkListADocumentOpensByTheOrdinaryRulesAndAPlanInItsOwnTab)
{
    setTwoContainers();
    // An item in neither group, so this tab shows no container and can be reused like an ordinary
    // write tab.
    const QString writeTab = openTab(MacSection::write, "loose-doc");
    const MacTabTarget documentTarget = PlanContainers::documentTarget(document("D1"));

    plans().openInPlanContainer(documentTarget, "T1", MacContainerOrigin::workList());
    EXPECT_EQ(tab(writeTab).itemId, "D1") << "the active write tab takes it";
    EXPECT_EQ(tab(writeTab).title, "Memo D1");
    EXPECT_EQ(state.tabs().size(), 2);

    state.selectTab(MacTab::defaultId);
    // Unlike the document, the plan does not take over the active tab: it gets a third one, and
    // the repeat below selects that tab again.
    const MacTabTarget planTarget{MacSection::tasks, "T2", "Plan two", MacViewHint::plan};
    plans().openInPlanContainer(planTarget, "T2", MacContainerOrigin::workList());
    const QString planTab = *state.activeTabId();
    EXPECT_EQ(tab(planTab).itemId, "T2");
    EXPECT_EQ(state.tabs().size(), 3);

    state.selectTab(MacTab::defaultId);
    plans().openInPlanContainer(planTarget, "T2", MacContainerOrigin::workList());
    EXPECT_EQ(state.activeTabId(), planTab);
    EXPECT_EQ(state.tabs().size(), 3);
}

TEST_F(PlansTest, FromTheWorkListATargetGoesIntoTheTabThatShowsItsContainer)
{
    setTwoContainers();
    // D1 is a child of T1, which makes this the tab showing T1 even after the default tab is
    // selected.
    const QString containerTab = openTab(MacSection::write, "D1");
    state.selectTab(MacTab::defaultId);

    plans().openInPlanContainer(PlanContainers::documentTarget(document("D2")), "T1", MacContainerOrigin::workList());

    EXPECT_EQ(state.activeTabId(), containerTab);
    EXPECT_EQ(tab(containerTab).itemId, "D2");
}

TEST_F(PlansTest, FromATabTheTargetReplacesThatTabsContent)
{
    setTwoContainers();
    // A second tab on T1, to show that the tab named as origin wins over another one with the same
    // container.
    openPlanTab("T1");
    const QString documentTab = openTab(MacSection::write, "D1");

    plans().openInPlanContainer(PlanContainers::documentTarget(document("D2")), "T1", MacContainerOrigin::tab(documentTab));

    EXPECT_EQ(tab(documentTab).itemId, "D2");
    EXPECT_EQ(state.activeTabId(), documentTab);
    EXPECT_EQ(state.tabs().size(), 3);
}

TEST_F(PlansTest, TheTabShowingAContainerIsTheActiveOneThenTheNearestInTheHistory)
{
    setTwoContainers();
    // The three visits fill history entries 0 (D1), 1 (D2) and 2 (the default tab). From index 2
    // the nearest entry of T1 is D2 at 1; from index 0 it is D1 itself, ahead of D2 further on.
    const QString older = openTab(MacSection::write, "D1");
    const QString newer = openTab(MacSection::write, "D2");
    state.selectTab(MacTab::defaultId);
    ASSERT_EQ(state.navHistoryIndex(), 2);
    EXPECT_EQ(plans().tabShowingPlanContainer("T1"), newer);

    state.setNavHistoryIndex(0);
    EXPECT_EQ(plans().tabShowingPlanContainer("T1"), older) << "the current entry before the forward ones";

    state.selectTab(newer);
    // Moving the index leaves the active tab alone, so D2's tab wins although the current entry is
    // D1.
    state.setNavHistoryIndex(0);
    EXPECT_EQ(plans().tabShowingPlanContainer("T1"), newer) << "the active tab first";
    EXPECT_EQ(plans().tabShowingPlanContainer("T3"), std::nullopt);
}

TEST_F(PlansTest, ADocumentsTargetIsNamedByItsTitleOrItsKind)
{
    // Only an empty title is replaced: two blanks stay as they are. The kind is matched without
    // regard to case, and an unknown kind falls back to "document".
    const struct {
        WorkAsset asset;
        const char* title;
    } cases[] = {
        {{"a", "PROPOSAL", "", {}, {}, {}}, "Untitled proposal"},
        {{"b", "mystery", "", {}, {}, {}}, "Untitled document"},
        {{"c", "scientific", "", {}, {}, {}}, "Untitled notebook"},
        {{"d", "memo", "  ", {}, {}, {}}, "  "},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(PlanContainers::documentTarget(example.asset),
                  (MacTabTarget{MacSection::write, example.asset.id, example.title, MacViewHint::default_}));
    }
}

TEST_F(PlansTest, FindingAPlanTabSetsItsHintButADocumentTabKeepsIts)
{
    setTwoContainers();
    const QString planTab = state.openTab(MacSection::tasks, QString("T1"), "Task", MacViewHint::default_);
    const QString documentTab = state.openTab(MacSection::write, QString("D1"), "Doc", MacViewHint::detail);

    // Finding matches on section and item, selects the tab and sets the plan hint, but does not
    // take over the target's title.
    EXPECT_TRUE(plans().findPlanContainerTab({MacSection::tasks, "T1", "Other", MacViewHint::plan}));
    EXPECT_EQ(state.activeTabId(), planTab);
    EXPECT_EQ(tab(planTab).viewHint, MacViewHint::plan);
    EXPECT_EQ(tab(planTab).title, "Task");

    EXPECT_TRUE(plans().findPlanContainerTab({MacSection::write, "D1", "Other", MacViewHint::default_}));
    EXPECT_EQ(tab(documentTab).viewHint, MacViewHint::detail);
    EXPECT_FALSE(plans().findPlanContainerTab({MacSection::write, "D9", "Other", MacViewHint::default_}));
}

TEST_F(PlansTest, OnlyADocumentOfATaskCanGoToItsPlan)
{
    WorkListItem withoutTask = group("T9", plan("P9"), {document("F1")});
    // The row keeps its WorkTask and its "task:T9" id; clearing taskId alone is enough to cut F1
    // off from plan P9.
    withoutTask.row.taskId.reset();
    setWorkList({group("T1", plan("P1"), {document("D1")}), withoutTask,
                 WorkListItem{WorkRow{"G1", WorkRow::Kind::document, document("G1"), {}, {}, {}, {}}}});
    const QString planTab = openPlanTab("T1");
    const QString unknown = openTab(MacSection::write, "missing");
    const QString noTask = openTab(MacSection::write, "F1");
    const QString loose = openTab(MacSection::write, "G1");

    for (const QString& tabId : {planTab, unknown, noTask, loose, QString("no-such-tab")})
        EXPECT_FALSE(plans().canOpenPlanContainer(tabId));
    // Copied first to show that asking for a plan that cannot be opened leaves the tabs untouched.
    const QList<MacTab> tabs = state.tabs();
    plans().openPlanContainer(noTask);
    plans().openPlanContainer(loose);
    EXPECT_EQ(state.tabs(), tabs);
    EXPECT_EQ(plans().planContainerItemForDocument("D1")->row.taskId, "T1");
    EXPECT_EQ(plans().planContainerItemForDocument("G1"), std::nullopt);
}

} // namespace
} // namespace keldra
