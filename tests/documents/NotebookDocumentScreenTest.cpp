// A notebook on the document screen, over the stand-in's real shapes: a new notebook's first cell
// syncs in, the title row shows its Python's status line and the pane joins it to the service.

#include "devserver/NotebookBuildSeed.h"
#include "devserver/NotebookCellRoutes.h"
#include "devserver/NotebookDemoSeed.h"
#include "devserver/NotebookShapeRows.h"
#include "DocumentScreenFixture.h"
#include "documents/DocumentTabState.h"
#include "documents/views/DocumentTitleRow.h"
#include "notebooks/SandcellService.h"
#include "notebooks/views/BlockDocumentView.h"
#include "notebooks/views/BlockRow.h"
#include "notebooks/views/BlockStack.h"
#include "notebooks/NotebookChrome.h"
#include "notebooks/views/NotebookBuildBanner.h"
#include "notebooks/NotebookDocumentModel.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/views/CodeCellView.h"
#include "notebooks/views/NotebookDocumentView.h"
#include "notebooks/views/NotebookStack.h"
#include "notebooks/views/SandcellStatus.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace keldra {
namespace {


// Opens documents on the whole screen against a local server and waits for sync to bring them into
// the views. Each test writes rows to the server's log or opens a seeded asset, then looks widgets
// up by type or object name. The notebook service is shared by the process, so the fixture gives
// it folders inside the test's own folder before a screen opens. Most waits set a local pointer in
// their predicate, and the checks that follow use that pointer.
class NotebookDocumentScreenTest : public DocumentScreenFixture {
protected:
    NotebookDocumentScreenTest()
    {
        // The layout comes before launch, so the service starts with this test's folders.
        SandcellService::shared().setWorkFolderLayout(
            NotebookWorkFolder{NotebookFolders{folder.filePath("runtime/")}, folder.filePath("visible/"), nullptr});
        SandcellService::shared().launch();
    }

    void newNotebook(const std::string& id)
    {
        // The content is empty and the data names the cell storage, so the notebook's source comes
        // from the cell row added next.
        log().upsert(user, "Asset", {{"id", id}, {"assetType", devserver::notebookAssetKind}, {"title", "Sales"},
                                     {"content", ""}, {"data", R"({"notebook":{"storage":"cells-v1"}})"},
                                     {"isFavorite", "false"}, {"processingStatus", "ready"}, {"deletedAt", std::nullopt},
                                     {"createdAt", "2026-01-01T00:00:00.000Z"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}});
        // One python cell with empty source, under the same user and asset id as the row above.
        devserver::NotebookShapeRows(log()).insertCell(user, id, std::nullopt, true, "python", "");
    }
};

TEST_F(NotebookDocumentScreenTest, ANewNotebookShowsItsPythonInTheTitleRow)
{
    newNotebook("asset-notebook-1");
    open("asset-notebook-1");

    // findChild gives null until the status line exists, which the wait reads as not yet.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<SandcellStatus*>(); }, std::chrono::seconds(30)));
    auto* pane = screen->findChild<NotebookDocumentView*>();
    ASSERT_TRUE(pane && pane->isVisible());
    // The pane can be there before its cell has synced in, so the cell is waited for separately.
    ASSERT_TRUE(waitUntil([&] { return pane->model().hasRunnableCells(); }, std::chrono::seconds(30)));
    // The reader for plain documents stays in the widget tree and is only hidden while the pane
    // shows the notebook.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("document-reader"))->isVisible());
    // Without the sandbox library Python cannot run, and the status line says why.
    auto* unsupported = screen->findChild<QLabel*>(QStringLiteral("sandcell-unsupported"));
    ASSERT_TRUE(unsupported);
    EXPECT_EQ(unsupported->toolTip(),
              "This build has no notebook runtime. Notebooks can still be read and edited.");
    // A work folder is registered under the asset id even though Python cannot run.
    EXPECT_TRUE(SandcellService::shared().workFolders().contains("asset-notebook-1"));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        test::fillWithPageBackground(*screen);
        test::saveScreenshot(*screen, dark ? QStringLiteral("notebook-document-dark") : QStringLiteral("notebook-document-light"));
    }
    // The appearance is shared too; without this the dark override of the last round would carry
    // over into later tests.
    Appearance::shared().setOverride(std::nullopt);

    // Hiding is enough to end the notebook's shown state; the screen object still exists here.
    screen->hide();
    EXPECT_FALSE(SandcellService::shared().isShown("asset-notebook-1"));
}

TEST_F(NotebookDocumentScreenTest, AScientificMarkdownDocumentReadsAsBlocksThatCanBeAskedAbout)
{
    log().upsert(user, "Asset", {{"id", "asset-analysis"}, {"assetType", "scientific"}, {"title", "Analysis"},
                                 {"content", "# Signups\n\nThey rose.\n\n```math\nx^2\n```"}, {"data", std::nullopt},
                                 {"isFavorite", "false"}, {"processingStatus", "ready"}, {"deletedAt", std::nullopt},
                                 {"createdAt", "2026-01-01T00:00:00.000Z"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}});
    open("asset-analysis");
    BlockDocumentView* blocks = nullptr;
    // The view and its text can arrive at different times, so the predicate fetches the view again
    // on each try and also asks for the three blocks: the heading, the paragraph and the math
    // fence.
    ASSERT_TRUE(waitUntil([&] {
        blocks = screen->blockDocument();
        return blocks && blocks->stack()->document().blocks.size() == 3;
    }, std::chrono::seconds(30)));
    EXPECT_TRUE(blocks->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("document-reader"))->isVisible());
    EXPECT_EQ(screen->findChild<NotebookDocumentView*>(), nullptr);

    // Pending layout events run before the row and its button are looked up.
    QApplication::processEvents();
    BlockRow* row = blocks->stack()->row(blocks->stack()->document().blocks[2].id);
    ASSERT_TRUE(row && row->askButton());
    row->askButton()->click();
    EXPECT_TRUE(screen->chatPaneOpen());
    // Each of the fence's three lines gets its own quote mark, and the empty line at the end keeps
    // the question typed next out of the quote.
    EXPECT_EQ(session->state<DocumentTabState>().chatComposeDraft(), QStringLiteral("> ```math\n> x^2\n> ```\n\n"));
}

TEST_F(NotebookDocumentScreenTest, AStoppedBuildShowsItsBannerUnderTheNotebooksControls)
{
    open(devserver::stoppedBuildAssetId);
    NotebookBuildBanner* banner = nullptr;
    // The banner can exist before it has a build and before it is shown, so all three are waited
    // for.
    ASSERT_TRUE(waitUntil([&] {
        banner = screen->findChild<NotebookBuildBanner*>();
        return banner && banner->build() && banner->isVisible();
    }, std::chrono::seconds(30)));
    EXPECT_EQ(banner->build()->reason, "The build stopped after its cohort cell failed twice.");
    auto* outline = screen->findChild<QToolButton*>(QStringLiteral("notebook-outline-button"));
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->isVisible());
    EXPECT_EQ(screen->notebookChrome().notebookId(), std::optional<QString>(devserver::stoppedBuildAssetId));

    QMenu& menu = screen->findChild<DocumentTitleRow*>()->menu();
    // Emitting the signal stands in for opening the menu, so its actions are read as they are when
    // it shows, with no popup.
    emit menu.aboutToShow();
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions().first()->text(), "Copy as Markdown");
}

TEST_F(NotebookDocumentScreenTest, EveryOutputKindShowsInTheNotebook)
{
    open(devserver::outputKindsAssetId);
    // The extra height lets many rows be laid out at once, which the wait for six cell views
    // depends on.
    screen->resize(900, 2400);
    NotebookDocumentView* pane = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pane = screen->findChild<NotebookDocumentView*>();
        return pane && pane->notebookStack() && pane->model().snapshot().outputs.size() > 8
            && !pane->model().document().blocks.empty();
    }, std::chrono::seconds(30)));
    // Rows draw their cells once laid out in the taller window.
    ASSERT_TRUE(waitUntil([&] { return screen->findChildren<CodeCellView*>().size() >= 6; }, std::chrono::seconds(10)));
    QApplication::processEvents();
    screenshots(QStringLiteral("notebook-output-kinds"));
}

TEST_F(NotebookDocumentScreenTest, TheSeededNotebookShowsItsCellsAndTakesAnInsert)
{
    open(devserver::demoNotebookAssetId);
    NotebookDocumentView* pane = nullptr;
    // Equal counts mean that the stack has caught up with the model, so the insert below starts
    // from a settled number.
    ASSERT_TRUE(waitUntil([&] {
        pane = screen->findChild<NotebookDocumentView*>();
        return pane && pane->notebookStack() && !pane->model().liveCells().empty()
            && pane->notebookStack()->visibleEntries().size() == pane->model().liveCells().size();
    }, std::chrono::seconds(30)));
    // A notebook of cells fills the notebook stack, and the pane has no block stack beside it.
    EXPECT_EQ(pane->blockStack(), nullptr);
    // The chrome and the pane must hold the same editor, or a command from the title row would act
    // on other state than the cells shown.
    EXPECT_EQ(screen->notebookChrome().editor(), pane->model().editor());
    EXPECT_EQ(screen->notebookChrome().notebookId(), std::optional<QString>(devserver::demoNotebookAssetId));
    QApplication::processEvents();
    screenshots(QStringLiteral("notebook-seeded"));

    // An insert below the first cell goes to the backend and comes back by sync into the stack.
    const std::size_t before = pane->model().liveCells().size();
    NotebookEditor& editor = *pane->model().editor();
    // The command names no cell, so the selection made here is what tells it where below is.
    editor.setSelectedId(pane->model().liveCells().front().id);
    editor.perform(NotebookCommand::insertBelow, pane->model().liveCells());
    ASSERT_TRUE(waitUntil([&] {
        return pane->notebookStack()->visibleEntries().size() == before + 1;
    }, std::chrono::seconds(30)));
}

} // namespace
} // namespace keldra
