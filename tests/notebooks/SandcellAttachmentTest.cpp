// A notebook on screen and the Sandcell service: the attachment's open, leave, active runs, chart
// width and drops, and the notebook menu's Python entries; over a real client of the stand-in and
// a real account database.

#include "notebooks/views/SandcellAttachment.h"
#include "notebooks/views/SandcellMenuItems.h"

#include "SandcellViewFixture.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "sync/ShapeSyncManager.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

#include <atomic>

namespace keldra {
namespace {

using namespace keldra::test;

QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// Holds one attachment at a time on a plain widget, over a real account database and sync manager.
// A test calls attach, then changes the widget or the attachment and reads the effect from the
// service or the host double.
class SandcellAttachmentTest : public SandcellViewFixture {
protected:
    SandcellAttachmentTest()
    {
        static std::atomic<int> folders{0};
        // Counted up per fixture, so tests running in one process don't share a database name.
        database = std::make_shared<AppDatabase>(QStringLiteral("attachment-%1").arg(++folders));
        service.setWorkFolderLayout(
            NotebookWorkFolder{NotebookFolders{folder.filePath("runtime/")}, folder.filePath("visible/"), nullptr});
        launch();
    }

    ~SandcellAttachmentTest() override
    {
        // The order matters: the widget goes first, while the service and the syncs are still
        // there; the syncs and listings are then waited out, and the database is closed last, when
        // they no longer need it. The folder is a member and so outlives all of this.
        content.reset();
        sync->stopAll();
        sync->waitForStoppedSyncs();
        waitUntil([&] { return service.listingsInFlight() == 0; });
        database->dbQueue()->close();
    }

    SandcellAttachment& attach(bool runnable, std::optional<SandcellAttachment::Dependencies> deps)
    {
        // Replacing content destroys the widget of an earlier attach, so a reference returned
        // before must not be used afterwards.
        content = std::make_unique<QWidget>();
        content->resize(800, 400);
        auto* attachment = new SandcellAttachment(*content, "nb-1", "Sales", false, runnable, std::move(deps), &service);
        content->show();
        return *attachment;
    }

    SandcellAttachment::Dependencies withDatabase()
    {
        // The backend owns the builder, so the shared pointer has a deleter that does nothing;
        // backend is declared before sync and is therefore destroyed after it.
        sync->setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}),
                          backend.tokens);
        return {backend.sharedClient(), sync};
    }

    QString file(const QString& name, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(folder.filePath(name)).path());
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return out.fileName();
    }

    static QByteArray contents(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    std::unique_ptr<QWidget> content;
};

TEST_F(SandcellAttachmentTest, ChartWidthLeavesTheMargins)
{
    // 96 comes off the pane and the result doesn't go below zero: 800 leaves 704, 50 leaves 0.
    for (const auto& [pane, width] : std::vector<std::pair<double, double>>{{50, 0}, {96, 0}, {800, 704}})
        EXPECT_EQ(SandcellAttachment::chartColumnWidth(pane), width) << pane;
    attach(false, std::nullopt);
    // The service holds a little more than the bare width: 704 becomes 720, and a pane of 1000
    // leaves 904, held as 920. At 60 nothing is left, and it answers 720 again, not the last 920.
    EXPECT_EQ(service.chartWidth("nb-1"), 720);
    content->resize(1000, 400);
    EXPECT_EQ(service.chartWidth("nb-1"), 920);
    content->resize(60, 400);
    EXPECT_EQ(service.chartWidth("nb-1"), 720);
}

TEST_F(SandcellAttachmentTest, WhatTheNotebookOpensDependsOnWhatItHas)
{
    // Without the account only the work folder is prepared.
    attach(true, std::nullopt);
    // isShown tells whether the notebook is registered, which takes the account; openNotebooks and
    // onScreen also need a database and runnable cells.
    EXPECT_TRUE(service.workFolders().contains("nb-1"));
    EXPECT_FALSE(service.isShown("nb-1"));
    content.reset();

    // The account but no database yet: registered, not opened.
    attach(true, SandcellAttachment::Dependencies{backend.sharedClient(), sync});
    EXPECT_TRUE(service.isShown("nb-1"));
    EXPECT_FALSE(service.openNotebooks().contains("nb-1"));
    EXPECT_FALSE(service.onScreen().contains("nb-1"));
    content.reset();

    // No runnable cells: registered, not opened; the first runnable cell opens it.
    SandcellAttachment& attachment = attach(false, withDatabase());
    EXPECT_TRUE(service.isShown("nb-1"));
    EXPECT_FALSE(service.openNotebooks().contains("nb-1"));
    attachment.setHasRunnableCells(true);
    EXPECT_TRUE(service.openNotebooks().contains("nb-1"));
    EXPECT_TRUE(service.onScreen().contains("nb-1"));

    // A rename opens it again under the new title.
    attachment.setTitle("Q3 Sales");
    EXPECT_TRUE(service.workFolders().value("nb-1").contains("Q3 Sales"));

    // Leaving closes it and stops its listings.
    content->hide();
    EXPECT_FALSE(service.openNotebooks().contains("nb-1"));
    EXPECT_FALSE(service.onScreen().contains("nb-1"));
    EXPECT_FALSE(service.isShown("nb-1"));
}

TEST_F(SandcellAttachmentTest, ActiveRunsReachTheHost)
{
    SandcellAttachment& attachment = attach(true, std::nullopt);
    attachment.setHasActiveRuns(true);
    attachment.setHasActiveRuns(true);
    attachment.setHasActiveRuns(false);
    // Opening reports false first; the repeated true is passed on once, so the three calls add
    // only two entries.
    EXPECT_EQ(host->busy, (std::vector<std::pair<QString, bool>>{{"nb-1", false}, {"nb-1", true}, {"nb-1", false}}));
}

TEST_F(SandcellAttachmentTest, DroppedFilesAreCopiedInDropOrder)
{
    SandcellAttachment& attachment = attach(false, std::nullopt);
    QMimeData data;
    // Two files of one name: the first dropped keeps it.
    data.setUrls({QUrl::fromLocalFile(file("b/data.csv", "second")), QUrl("https://example.com/x.csv"),
                  QUrl::fromLocalFile(file("a/data.csv", "first"))});

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the highlight can be checked without running the event loop.
    // The https address among the urls doesn't keep the drag from being accepted.
    QCoreApplication::sendEvent(content.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(attachment.dropTargeted());
    EXPECT_TRUE(content->findChild<QWidget*>("sandcell-drop-highlight")->isVisible());

    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content.get(), &drop);
    EXPECT_FALSE(attachment.dropTargeted());
    const QString work = service.workFolders().value("nb-1");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(work + "data 2.csv"); }));
    EXPECT_EQ(contents(work + "data.csv"), "second");
    EXPECT_EQ(contents(work + "data 2.csv"), "first");

    // Something without a file is not taken.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent words(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    words.ignore();
    QCoreApplication::sendEvent(content.get(), &words);
    EXPECT_FALSE(attachment.dropTargeted());
}

TEST_F(SandcellAttachmentTest, MenuOffersResetAndPackagesOnlyInThisNotebook)
{
    // Names are compared without case, with _ and - alike and without their version: Scikit_Learn
    // matches scikit-learn>=1.4 and polars==1.0 matches polars, which leaves requests.
    EXPECT_EQ(SandcellMenuItems::notebookOnlyPackages({"Scikit_Learn", "requests", "NumPy", "polars==1.0"},
                                                      {"scikit-learn>=1.4", "numpy", "polars"}),
              QStringList{"requests"});

    QMenu empty;
    SandcellMenuItems::addTo(empty, "nb-1", &service);
    NotebookWorkFolderMenuItem::addTo(empty, "nb-1", &service);
    // With no work folder prepared there is nothing to reveal, and with no extras the submenu is
    // left out.
    EXPECT_EQ(actionTexts(empty), QStringList{"Reset Python Environment"});

    service.prepareWorkFolder("nb-1", "Sales");
    store.setSetup(NotebookSetup{{}, {"scikit-learn>=1.4"}, {}, {}});
    // Scikit_Learn is already in the setup, so two of the three are counted in the submenu's
    // title.
    service.setExtras({{"nb-1", {"Scikit_Learn", "requests", "R&D-tools"}}});
    QMenu menu;
    NotebookWorkFolderMenuItem::addTo(menu, "nb-1", &service);
    SandcellMenuItems::addTo(menu, "nb-1", &service);
    EXPECT_EQ(actionTexts(menu), (QStringList{"Reveal Work Folder in Files", "Reset Python Environment",
                                              "Only in This Notebook (2)"}));
    auto* only = menu.findChild<QMenu*>("sandcell-notebook-only");
    ASSERT_TRUE(only);
    // Qt reads a single & in an action's text as a shortcut mark, so the name's own & is doubled.
    EXPECT_EQ(actionTexts(*only), (QStringList{"Add requests to My Setup", "Add R&&D-tools to My Setup"}));
    only->actions()[0]->trigger();
    EXPECT_EQ(store.setup().packages, (QStringList{"scikit-learn>=1.4", "requests"}));

    host->live = {"nb-1"};
    menu.findChild<QAction*>("sandcell-reset")->trigger();
    // Gives the reset time to reach the host, where DoubleHost's resetEnvironment begins by
    // recording a stop with the reset reason.
    settle();
    ASSERT_FALSE(host->stops.empty());
    EXPECT_EQ(host->stops[0], std::make_pair(QString("nb-1"), sandcell::SessionEndReason::reset));
}

} // namespace
} // namespace keldra
