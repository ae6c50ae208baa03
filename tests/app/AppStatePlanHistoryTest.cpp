/*
 * Checks how history and tabs behave for documents that belong to a task's plan. Stepping back to
 * such a document prefers the tab that shows its container over the active tab, and when a
 * document gives way to its plan, its visits are removed and the index is adjusted. The last group
 * compares two versions of the work list and asks a local database whether a document that dropped
 * out is really gone. For that check the database has to be in place, and its rows stored, before
 * the lists are compared.
 */
#include "AppStatePlansFixture.h"

#include "app/NavHistoryCleaning.h"
#include "storage/AppDatabase.h"
#include "storage/DatabaseLocation.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"

#include <QDir>

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {
namespace {

using PlanHistoryTest = test::AppStatePlansTest;

// Builds an entry with no title, destination or tab, which is enough for the cleaning function.
MacNavEntry visit(MacSection section, const QString& itemId)
{
    return MacNavEntry(section, itemId);
}

// Reduces entries to their item ids so that lists compare easily; "-" marks an entry without an
// item.
QStringList items(const QList<MacNavEntry>& entries)
{
    QStringList ids;
    for (const MacNavEntry& entry : entries)
        ids.append(entry.itemId().value_or("-"));
    return ids;
}

TEST(NavHistoryCleaningTest, RemovingADocumentKeepsTheHistoryFreeOfRepeats)
{
    const MacNavEntry a = visit(MacSection::read, "A");
    const MacNavEntry document = visit(MacSection::write, "doc");
    const MacNavEntry planEntry = visit(MacSection::tasks, "plan");
    // Removing an entry can bring two equal ones together, and they merge: plan, doc, plan becomes
    // a single plan at index 0, whether the index was 0 or 2. An emptied history gives -1, and an
    // index past the end, such as 7, gives the last entry kept. Section and id must both match, so
    // a read entry named "doc" survives.
    const struct {
        QList<MacNavEntry> entries;
        int index;
        QStringList kept;
        int newIndex;
    } cases[] = {
        {{a, document, planEntry}, 2, {"A", "plan"}, 1},
        {{a, document}, 1, {"A"}, 0},
        {{planEntry, document, planEntry}, 0, {"plan"}, 0},
        {{planEntry, document, planEntry}, 2, {"plan"}, 0},
        {{document}, 0, {}, -1},
        {{}, -1, {}, -1},
        {{document, a}, 0, {"A"}, 0},
        {{a, document, planEntry}, 7, {"A", "plan"}, 1},
        {{visit(MacSection::read, "doc"), document}, 1, {"doc"}, 0},
    };
    for (const auto& example : cases) {
        const CleanedHistory cleaned = removingHistoryEntries(MacSection::write, "doc", example.entries, example.index);
        EXPECT_EQ(items(cleaned.entries), example.kept) << example.index;
        EXPECT_EQ(cleaned.index, example.newIndex) << items(example.entries).join(',').toStdString();
    }
}

TEST_F(PlanHistoryTest, SteppingBackToADocumentOfAContainerSelectsTheTabThatShowsIt)
{
    setTwoContainers();
    const QString documentTab = openTab(MacSection::write, "D1");
    const QString looseTab = openTab(MacSection::write, "loose");

    // Both tabs are of the write section, so the ordinary rules would put D1 into the active loose
    // tab. The container rule comes first and selects the tab that shows D1.
    state.goBack();

    EXPECT_EQ(state.activeTabId(), documentTab);
    EXPECT_EQ(tab(looseTab).itemId, "loose") << "the active tab keeps its content";
    EXPECT_EQ(state.tabs().size(), 3);
}

TEST_F(PlanHistoryTest, AnEntryGoesBackIntoTheTabItWasVisitedInWhileThatTabShowsTheSameContainer)
{
    setTwoContainers();
    const QString containerTab = openTab(MacSection::write, "D1");
    // D2 replaces D1 in the same tab, so no tab shows D1 any more, but the tab still shows the
    // container of both.
    state.showInActiveTab(MacSection::write, QString("D2"), "Memo D2", MacViewHint::default_);
    const QString looseTab = openTab(MacSection::write, "loose");
    // Moves the position to D2 without touching the tabs, so the next step back leads to D1 while
    // the loose tab is active.
    state.setNavHistoryIndex(1);

    state.goBack();

    EXPECT_EQ(state.activeTabId(), containerTab);
    EXPECT_EQ(tab(containerTab).itemId, "D1");
    EXPECT_EQ(tab(looseTab).itemId, "loose");
    EXPECT_EQ(state.tabs().size(), 3);
    EXPECT_EQ(history(), (QStringList{"write:D1", "write:D2", "write:loose"}));
}

TEST_F(PlanHistoryTest, EntriesOutsideTheRuleAreLeftToTheOrdinaryRules)
{
    setTwoContainers();
    const QString movedTab = openTab(MacSection::write, "E1");
    const QString taskTab = state.openTab(MacSection::tasks, QString("T1"), "Task", MacViewHint::default_);
    const QList<MacTab> tabs = state.tabs();

    // The last argument is the tab of the visit. The hint is the default one and not the plan
    // hint, which keeps this entry outside the rule.
    const MacNavEntry taskEntry(MacSection::tasks, QString("T1"), QString("Task"), std::nullopt, MacViewHint::default_, taskTab);
    EXPECT_FALSE(plans().showHistoryEntryInPlanContainer(taskEntry)) << "a task shown without its plan";
    EXPECT_FALSE(plans().showHistoryEntryInPlanContainer(MacNavEntry(MacSection::write, QString("loose"))));
    // D1 was visited in a tab that has since moved to the other task's container.
    const MacNavEntry movedEntry(MacSection::write, QString("D1"), QString("D1"), std::nullopt, MacViewHint::default_, movedTab);
    // A false result means that the caller must open the entry itself, so tabs and selection have
    // to be untouched afterwards.
    EXPECT_FALSE(plans().showHistoryEntryInPlanContainer(movedEntry));

    EXPECT_EQ(state.tabs(), tabs);
    EXPECT_EQ(state.activeTabId(), taskTab);
}

TEST_F(PlanHistoryTest, APlanReplacingItsDocumentForgetsTheDocumentsVisits)
{
    setTwoContainers();
    openTab(MacSection::read, "A");
    const QString documentTab = openTab(MacSection::write, "D1");
    state.selectTab(MacTab::defaultId);

    // The history is A, D1 and the default page, with the index at 2. Dropping D1 moves the index
    // to 1, so it still points at the default page.
    plans().replaceDocumentTabWithPlan(documentTab, "D1", "T1", "The plan");

    EXPECT_EQ(tab(documentTab), (MacTab{documentTab, MacSection::tasks, QString("T1"), "The plan", MacViewHint::plan, std::nullopt}));
    EXPECT_EQ(state.activeTabId(), MacTab::defaultId) << "not selected";
    EXPECT_EQ(history(), (QStringList{"read:A", "home:"}));
    EXPECT_EQ(state.navHistoryIndex(), 1);

    const QList<MacTab> tabs = state.tabs();
    // The second call finds the plan in the tab and not D1, so it must do nothing.
    plans().replaceDocumentTabWithPlan(documentTab, "D1", "T1", "The plan");
    EXPECT_EQ(state.tabs(), tabs) << "the tab no longer shows the document";
}

TEST_F(PlanHistoryTest, TheRecordingTabKeepsItsDocumentAndHistory)
{
    setTwoContainers();
    const QString documentTab = openTab(MacSection::write, "D1");
    // The document's tab is active here and so becomes the recording tab, whose content must not
    // be replaced.
    state.startRecording(std::nullopt);
    const QStringList before = history();

    plans().replaceDocumentTabWithPlan(documentTab, "D1", "T1", "The plan");

    EXPECT_EQ(tab(documentTab).itemId, "D1");
    EXPECT_EQ(history(), before);
}

// The work list follow-up against a real local database.
class FollowRemovedTest : public test::AppStatePlansTest {
protected:
    void SetUp() override
    {
        // Clears databases left by an earlier run, whose rows could change which documents count
        // as gone.
        QDir(DatabaseLocation::databasesRoot()).removeRecursively();
        database = std::make_shared<AppDatabase>(QStringLiteral("api.example.com/user-1"));
        SharedWorkList::of(state).setModel(std::make_shared<WorkListViewModel>(database));
    }

    // The order matters: the model built on the database is replaced first, then the queue is
    // closed and the pointer released, and the files are deleted last, when nothing here uses them
    // any more.
    void TearDown() override
    {
        SharedWorkList::of(state).setModel(std::make_shared<WorkListViewModel>());
        database->dbQueue()->close();
        database.reset();
        QDir(DatabaseLocation::databasesRoot()).removeRecursively();
    }

    void storeAsset(const QString& id, bool deleted)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement insert(db, R"(INSERT INTO "asset" ("id", "assetType", "title", "createdAt", "updatedAt", "deletedAt")
                                            VALUES (?, 'memo', 'Memo', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z', ?))");
            insert.bind(1, id.toStdString());
            // A parameter that isn't bound is NULL in SQLite, so a row that isn't deleted gets no
            // deletion time.
            if (deleted)
                insert.bind(2, "2026-01-02T00:00:00Z");
            insert.exec();
        });
    }

    // Runs the follow-up to its end, so the tabs can be checked as soon as this returns.
    void follow(std::vector<WorkListItem> previous, std::vector<WorkListItem> current)
    {
        test::runTask(PlanContainers::followRemovedPlanDocuments(state, std::move(previous), std::move(current)));
    }

    std::shared_ptr<AppDatabase> database;
};

TEST_F(FollowRemovedTest, ATabOfADeletedPlanDocumentFallsBackToThePlan)
{
    const WorkListItem before = group("T1", plan("P1"), {document("D1"), document("D2"), document("D3")});
    const WorkListItem after = group("T1", plan("P1"), {document("D2")});
    // D1 gets a row marked as deleted and D3 gets no row at all. D2 needs none, as it is still in
    // the new list.
    storeAsset("D1", true);
    const QString goneTab = openTab(MacSection::write, "D1");
    const QString missingRowTab = openTab(MacSection::write, "D3");
    const QString keptTab = openTab(MacSection::write, "D2");

    follow({before}, {after});

    EXPECT_EQ(tab(goneTab), (MacTab{goneTab, MacSection::tasks, QString("T1"), "The plan", MacViewHint::plan, std::nullopt}));
    EXPECT_EQ(tab(missingRowTab).itemId, "T1") << "a missing local row counts as gone";
    EXPECT_EQ(tab(keptTab).itemId, "D2");
    EXPECT_EQ(state.activeTabId(), keptTab);
    // The visits to D1 and D3 went away together with their documents.
    EXPECT_EQ(history(), QStringList{"write:D2"});
}

TEST_F(FollowRemovedTest, DocumentsThatMovedOrStillExistOrLostTheirWholePlanStay)
{
    const WorkListItem before = group("T1", plan("P1"), {document("D1"), document("D2")});
    storeAsset("D1", false);
    storeAsset("D2", true);
    const QString undeleted = openTab(MacSection::write, "D1");
    const QString moved = openTab(MacSection::write, "D2");

    // D1 has left the list but its row isn't deleted. D2 has a deleted row, yet it appears under
    // T2, so it counts as moved.
    follow({before}, {group("T1", plan("P1")), group("T2", plan("P2"), {document("D2")})});
    // Task T1 is missing from the new list altogether, so there is no plan to fall back to and
    // both tabs stay.
    follow({before}, {group("T9", plan("P9"))});

    EXPECT_EQ(tab(undeleted).itemId, "D1");
    EXPECT_EQ(tab(moved).itemId, "D2");
}

TEST_F(FollowRemovedTest, WithoutADatabaseNothingCountsAsGone)
{
    // Swaps in a model without a database. D1 drops out of the list below, but with no row to look
    // up the tab is left alone.
    SharedWorkList::of(state).setModel(std::make_shared<WorkListViewModel>());
    const QString tabId = openTab(MacSection::write, "D1");
    follow({group("T1", plan("P1"), {document("D1")})}, {group("T1", plan("P1"))});
    EXPECT_EQ(tab(tabId).itemId, "D1");
}

} // namespace
} // namespace keldra
