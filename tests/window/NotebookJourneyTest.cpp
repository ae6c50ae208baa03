/*
 * Starts a scientific notebook by keyboard and mouse in a real main window, then checks what its
 * screen says about Python. The service's folders are redirected first, then come sign-in, the app
 * object and its scenes, and last the window that the clicks go to. The final checks read the
 * status label's tooltip, the service's record of work folders and a screenshot.
 */
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/views/MacAppRoot.h"
#include "app/views/MacAppScenes.h"
#include "documents/views/MacDocumentDetailView.h"
#include "documents/views/MacDocumentsEmptyView.h"
#include "notebooks/SandcellService.h"
#include "notebooks/views/SandcellStatus.h"
#include "ui/MacTemplateRow.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace keldra::test {
namespace {

// A signed-in user starting a scientific notebook from the documents start page: the notebook
// opens with its Python's status line, which in a build without the sandbox says why it cannot run.
class NotebookJourneyTest : public MainWindowFixture {
protected:
    // A fixture member outlives the scenes and window, which are locals of the test body, so the
    // directory is still there while they close.
    QTemporaryDir folders;
};

TEST_F(NotebookJourneyTest, AScientificNotebookShowsItsPythonStatus)
{
    // The service is shared by the whole process, so its paths are set before anything can open a
    // notebook: both lie under the temporary directory.
    SandcellService::shared().setWorkFolderLayout(NotebookWorkFolder{
        NotebookFolders{folders.filePath("runtime/")}, folders.filePath("visible/"), nullptr});
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    KeldraMacApp keldraApp(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(keldraApp);
    QWidget* window = scenes.openMainWindow();
    window->activateWindow();
    // Qt delivers a shortcut only to the active window, so without this wait Ctrl+3 could go
    // nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* main = window->findChild<MacMainView*>();
    ASSERT_NE(main, nullptr);
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    auto* start = qobject_cast<MacDocumentsEmptyView*>(main->detailPane()->content());
    ASSERT_NE(start, nullptr);
    start->findChild<MacTemplateRow*>(QStringLiteral("scientific-notebook"))->click();

    // The pane's content is looked up afresh on each poll, because the start page gives way to the
    // notebook's screen while this waits.
    ASSERT_TRUE(waitUntil([&] {
        auto* screen = qobject_cast<MacDocumentDetailView*>(main->detailPane()->content());
        return screen && screen->findChild<QLabel*>(QStringLiteral("sandcell-unsupported"));
    }, std::chrono::seconds(30)));
    auto* screen = qobject_cast<MacDocumentDetailView*>(main->detailPane()->content());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("sandcell-unsupported"))->toolTip(),
              "This build has no notebook runtime. Notebooks can still be read and edited.");
    // The work folder is found by the id of the asset on screen, which ties the service's entry to
    // this notebook.
    EXPECT_TRUE(SandcellService::shared().workFolders().contains(screen->assetId()));
    EXPECT_FALSE(isBlank(takeScreenshot(*screen, QStringLiteral("notebook-journey"))));
}

} // namespace
} // namespace keldra::test
