/*
 * Drives the notebook's document model from synced rows to user actions and back. The first test
 * calls the static functions on snapshots built in memory. The others seed cells in the test
 * backend, open a model or a whole document view on them, and wait for rows, active runs or
 * buttons to change, since edits and runs come back by sync and not as return values. The fixture
 * holds the backend, the account database and the sync manager together and takes them down in a
 * fixed order.
 */
#include "notebooks/NotebookDocumentModel.h"

#include "notebooks/NotebookChrome.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/views/NotebookDocumentView.h"
#include "notebooks/views/NotebookRunButton.h"
#include "notebooks/views/NotebookStack.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "sync/ShapeSyncManager.h"

#include "SandcellViewFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace keldra {
namespace {

using namespace keldra::test;

// The defaults give a live, executable cell with no text, so a test spells out just what differs.
NotebookCellRow modelCell(const char* id, const char* kind, const char* orderKey, bool executable = true,
                          bool deleted = false, const char* source = "")
{
    NotebookCellRow cell;
    cell.id = QString::fromUtf8(id);
    cell.kind = QString::fromUtf8(kind);
    cell.orderKey = QString::fromUtf8(orderKey);
    cell.executable = executable;
    cell.deleted = deleted;
    cell.source = QString::fromUtf8(source);
    return cell;
}

// Despite its name this filters nothing: it lists the ids in the order given, so the check sees
// exactly what liveCells left out and how it sorted.
QStringList liveIdsOf(const std::vector<NotebookCellRow>& cells)
{
    QStringList ids;
    for (const NotebookCellRow& cell : cells)
        ids.append(cell.id);
    return ids;
}

TEST(NotebookDocumentFactsTest, LiveCellsRunnableCellsAndTheExportTitle)
{
    NotebookSnapshot snapshot;
    // Sorted by key this gives c at a1, then a2 and a1, both at a5, then b at b0. The tied cells
    // keep their order in the snapshot, not the order of their ids, and the deleted cell at a0 is
    // dropped.
    snapshot.cells = {modelCell("b", "python", "b0", false), modelCell("gone", "python", "a0", true, true),
                      modelCell("a2", "markdown", "a5"), modelCell("a1", "markdown", "a5"), modelCell("c", "sql", "a1", false)};
    EXPECT_EQ(liveIdsOf(NotebookDocumentModel::liveCells(snapshot)), (QStringList{"c", "a2", "a1", "b"}));
    // Deleted or not executable: nothing to run.
    EXPECT_FALSE(NotebookDocumentModel::hasRunnableCells(snapshot));
    // One executable live cell is enough to turn the answer, whatever the others are.
    snapshot.cells.push_back(modelCell("s", "sql", "z0"));
    EXPECT_TRUE(NotebookDocumentModel::hasRunnableCells(snapshot));

    // The title is the first heading line in the first live cell, even below prose. A hash without
    // a space counts here and trailing spaces stay. A heading in a later cell is not looked for,
    // and the fallback is Notebook.
    const struct {
        std::vector<const char*> sources;
        const char* title;
    } cases[] = {
        {{"Intro prose\n## Sales 2024\n# Later"}, "Sales 2024"},
        {{"#Plain heading"}, "Plain heading"},
        {{"No heading here", "# Later cell"}, "Notebook"},
        {{}, "Notebook"},
        {{"\n\n### Trailing  \n"}, "Trailing  "},
    };
    for (const auto& c : cases) {
        NotebookSnapshot titled;
        // Its key sorts before the others, so if deleted cells were not skipped every title would
        // read Deleted.
        titled.cells.push_back(modelCell("gone", "markdown", "a", false, true, "# Deleted"));
        for (const char* source : c.sources)
            titled.cells.push_back(modelCell("m", "markdown", "b", false, false, source));
        EXPECT_EQ(NotebookDocumentModel::exportTitle(titled), QString::fromUtf8(c.title));
    }
}

// The model over the stand-in: a real client, a real account database and the notebook's shapes.
class NotebookDocumentModelTest : public SandcellViewFixture {
protected:
    NotebookDocumentModelTest()
    {
        // Counts across the process, so each test opens a database name of its own.
        static std::atomic<int> folders{0};
        database = std::make_shared<AppDatabase>(QStringLiteral("document-model-%1").arg(++folders));
        // The backend owns the builder, so the shared pointer gets a deleter that does nothing;
        // the default one would free an object it does not own.
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}),
                          backend.tokens);
        // Both cells are in the log before any model is opened, so its first sync can already
        // bring two rows.
        seedCell("c-1", "a0", "markdown", "# Sales");
        seedCell("c-2", "a1", "python", "print(1)");
        launch();
        // Python is reported ready up front, so the runs in these tests are not held back by a
        // missing setup.
        provisioner->report(Provisioner::Ready{{{QStringLiteral("1")}, QStringLiteral("/rt")}});
        settle();
    }
    // The order matters: the model goes first because it uses the sync manager, then the syncs are
    // stopped and waited for, and the database closes last so that no sync still writes to it.
    ~NotebookDocumentModelTest() override
    {
        model.reset();
        sync->stopAll();
        sync->waitForStoppedSyncs();
        database->dbQueue()->close();
    }

    void seedCell(const char* id, const char* orderKey, const char* kind, const char* source)
    {
        // The log holds every column as text, numbers and flags included. Just python cells are
        // marked executable here.
        backend.server().shapeLog().upsert(
            "demo-user", "NotebookCell",
            {{"id", id}, {"assetId", "nb-1"}, {"orderKey", orderKey}, {"kind", kind},
             {"executable", std::string(kind) == "python" ? "true" : "false"}, {"source", source}, {"revision", "1"},
             {"updatedBy", "u"}, {"createdAt", "c"}, {"updatedAt", "c"}});
    }

    NotebookDocumentModel& open()
    {
        // The model is kept in the fixture so that the destructor can release it before the syncs
        // end. A second call would replace the first model.
        model = std::make_unique<NotebookDocumentModel>(
            QStringLiteral("nb-1"), NotebookDependencies{backend.sharedClient(), sync}, &service);
        model->appeared();
        model->startObserving();
        return *model;
    }

    // Asks for the exact count, not at least that many, because runs once started stay active in
    // these tests.
    bool waitForActiveRuns(std::size_t count)
    {
        return waitUntil([&] { return model->snapshot().activeRuns.size() == count; }, std::chrono::seconds(20));
    }

    // Declared first and so destroyed last, because the sync manager borrows the backend's request
    // builder.
    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    std::unique_ptr<NotebookDocumentModel> model;
};

TEST_F(NotebookDocumentModelTest, FollowsTheRowsAndSendsEditsRunsAndRestores)
{
    NotebookDocumentModel& pane = open();
    ASSERT_NE(pane.editor(), nullptr);
    // The rows and the document built from them are both waited for, as the checks below read each
    // of them.
    ASSERT_TRUE(waitUntil([&] { return pane.liveCells().size() == 2 && !pane.document().blocks.empty(); },
                          std::chrono::seconds(20)));
    EXPECT_TRUE(pane.hasRunnableCells());
    EXPECT_EQ(NotebookDocumentModel::exportTitle(pane.snapshot()), QStringLiteral("Sales"));

    // An insert goes out as a cell operation and comes back by sync, in key order.
    const std::optional<NotebookActions> actions = pane.actions({});
    ASSERT_TRUE(actions);
    // Inserted after c-1 at a0 and before c-2 at a1, the chart must come back at index 1.
    actions->insertChart(QStringLiteral("c-1"), QStringLiteral("{\"mark\":\"bar\"}"));
    ASSERT_TRUE(waitUntil([&] { return pane.liveCells().size() == 3; }, std::chrono::seconds(20)));
    EXPECT_EQ(pane.liveCells()[1].kind, QStringLiteral("chart"));

    actions->run(QStringLiteral("c-2"));
    ASSERT_TRUE(waitForActiveRuns(1));
    EXPECT_EQ(pane.snapshot().activeRuns[0].cellIds, QStringList{"c-2"});
    EXPECT_FALSE(host->busy.empty());

    // A refused run (a cell the notebook lacks) still wakes the service.
    host->busy.clear();
    // The busy list was emptied just before, so an entry in it now can come from this run alone.
    pane.requestRun(QStringLiteral("cell"), {QStringLiteral("missing")});
    EXPECT_TRUE(waitUntil([&] { return !host->busy.empty(); }));

    // This run comes on top of the one for c-2, which is still active, so the count is two.
    pane.editor()->runEverything(false);
    EXPECT_TRUE(waitForActiveRuns(2));

    // A restore carries the deleted cell's current revision.
    pane.editor()->setSelectedId(QStringLiteral("c-2"));
    // The delete acts on the selected cell, so the selection has to be set first.
    pane.editor()->perform(NotebookCommand::deleteCell, pane.liveCells());
    ASSERT_TRUE(waitUntil([&] { return pane.liveCells().size() == 2; }, std::chrono::seconds(20)));
    // An id the snapshot does not know is passed over, so the count goes from two back to three
    // through c-2 alone.
    actions->restore(QStringLiteral("missing"));
    actions->restore(QStringLiteral("c-2"));
    EXPECT_TRUE(waitUntil([&] { return pane.liveCells().size() == 3; }, std::chrono::seconds(20)));
}

TEST_F(NotebookDocumentModelTest, AChartIsRenderedOncePerRevisionAndWidth)
{
    NotebookDocumentModel& pane = open();
    ASSERT_TRUE(waitUntil([&] { return pane.liveCells().size() == 2; }, std::chrono::seconds(20)));
    // The callback is empty while no session runs for the notebook, and a caller has to test it
    // before calling.
    EXPECT_FALSE(pane.actions({})->rerenderChart);

    running(QStringLiteral("nb-1"));
    const std::function<void(const QString&, int)> rerender = pane.actions({})->rerenderChart;
    ASSERT_TRUE(rerender);
    rerender(QStringLiteral("c-2"), 640);
    // Cell, revision and width match the call before, so this starts nothing. The later call at
    // 680 differs in width and brings the second run.
    rerender(QStringLiteral("c-2"), 640);
    ASSERT_TRUE(waitForActiveRuns(1));
    EXPECT_EQ(service.chartWidth(QStringLiteral("nb-1")), 640);
    rerender(QStringLiteral("c-2"), 680);
    EXPECT_TRUE(waitForActiveRuns(2));
}

TEST_F(NotebookDocumentModelTest, LeavingStopsTheSyncsUnlessTheNotebookIsBuilding)
{
    NotebookDocumentModel& pane = open();
    ASSERT_TRUE(waitUntil([&] { return pane.liveCells().size() == 2; }, std::chrono::seconds(20)));
    // The building mark outlasts the view: leaving while it is set keeps the syncs, and leaving
    // again once it is cleared ends them.
    service.setBuilding({QStringLiteral("nb-1")});
    pane.disappeared();
    EXPECT_FALSE(sync->detailTasks().empty());
    service.setBuilding({});
    pane.disappeared();
    EXPECT_TRUE(sync->detailTasks().empty());
}

TEST_F(NotebookDocumentModelTest, TheCellsRunButtonsFollowTheNotebooksPython)
{
    // Declared before the view, which holds on to it, so the view is destroyed first.
    NotebookChrome chrome;
    NotebookDocumentView pane(QStringLiteral("nb-1"), QStringLiteral("Sales"), QString(), chrome, {},
                              NotebookDependencies{backend.sharedClient(), sync}, nullptr, &service);
    pane.resize(800, 600);
    pane.show();
    // Buttons drawn over are hidden until they are deleted.
    const auto runButtons = [&] {
        QList<NotebookRunButton*> shown = pane.findChildren<NotebookRunButton*>();
        // isVisibleTo asks whether the button would show if its window did, so buttons hidden on
        // their own drop out whatever state the window is in.
        shown.removeIf([](const NotebookRunButton* button) { return !button->isVisibleTo(button->window()); });
        return shown;
    };
    ASSERT_TRUE(waitUntil([&] { return pane.notebookStack() && !runButtons().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(chrome.editor(), pane.model().editor());
    EXPECT_TRUE(chrome.hasRunnableCells());
    // Copied by value, because the button may be replaced and deleted before the comparison.
    const NotebookRunGate before = runButtons().front()->gate();

    provisioner->report(Provisioner::Failed{QStringLiteral("The download broke off."), std::nullopt});
    settle();
    const NotebookRunGate after = NotebookRunGate::forState(service.pythonState(QStringLiteral("nb-1")));
    // If both gates were equal, the wait below would succeed without any button having changed.
    ASSERT_NE(before, after);
    EXPECT_TRUE(waitUntil([&] {
        // The buttons are collected again on each poll, since a redraw may put new ones in place
        // of the old.
        const QList<NotebookRunButton*> buttons = runButtons();
        return !buttons.isEmpty() && buttons.front()->gate() == after;
    }));
}

} // namespace
} // namespace keldra
