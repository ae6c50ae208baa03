// The whole road of a Python cell on one machine: the program's own sandbox factories provisioning
// the runtime the stand-in serves over https, the notebook pane over the stand-in's
// shapes with its runs left for a claim, a real bubblewrap sandbox running the cell, and the
// reported output synced back into the local rows and shown.

#include "ScreenshotPage.h"
#include "api/APIClient.h"
#include "api/APITransport.h"
#include "core/Defaults.h"
#include "devserver/NotebookCellRoutes.h"
#include "devserver/NotebookRunRoutes.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/StandInRuntime.h"
#include "notebooks/NotebookChrome.h"
#include "notebooks/NotebookDocumentModel.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/SandcellService.h"
#include "notebooks/views/NotebookDocumentView.h"
#include "sandcell/SandboxHost.h"
#include "sync/ShapeSyncFixture.h"
#include "sync/ShapeSyncManager.h"

#include <sandcell/NotebookVM.h>
#include <sandcell/RuntimeLayout.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

constexpr auto sandboxRoad = std::chrono::seconds(120);
constexpr const char* notebookId = "asset-sandbox-road";

// The runtime a second stand-in serves over https, its manifest written where the program is
// pointed at it, its certificate trusted as scripts/run trusts it. One for the suite: its tests
// then share one prepared runtime, so the suite downloads and unpacks it once.
struct StandInRuntimeServer {
    QTemporaryDir data;
    devserver::DevServer server{[this] {
        devserver::DevServer::Options options{std::filesystem::path(data.path().toStdString()), 0};
        options.tls = true;
        return options;
    }()};
    QString manifest = data.filePath(QStringLiteral("runtime-manifest.json"));

    StandInRuntimeServer()
    {
        server.start();
        QFile file(manifest);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray::fromStdString(devserver::publishStandInRuntime(
            server, std::filesystem::path(SANDCELL_GUEST_DIR), std::filesystem::path(SANDCELL_RUNTIME_ROOTFS))));
    }
};

class NotebookSandboxRoadTest : public test::ShapeSyncFixture {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> problem = sandcell::test::realSandboxProblem())
            GTEST_SKIP() << problem->toStdString();
        if (!runtime)
            runtime = std::make_unique<StandInRuntimeServer>();
        qputenv("KELDRA_RUNTIME_MANIFEST", runtime->manifest.toUtf8());
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(runtime->server.certificateAuthority().string()));
        // The launch sweep empties the socket folder: tests running side by side keep theirs apart.
        qputenv("XDG_RUNTIME_DIR", sockets.path().toUtf8());
        manager->setDatabase(database, builder, tokens);
        service.setDefaults(defaults);
        service.setSetupStore(store);
        service.setWorkFolderLayout(
            NotebookWorkFolder{NotebookFolders::defaultFolders(), folder.filePath(QStringLiteral("visible/")), nullptr});
        service.launch();
        runTask(service.runSetup(), sandboxRoad);
        using Provisioner = sandcell::RuntimeProvisioner;
        const auto ready = [&] { return std::holds_alternative<Provisioner::Ready>(service.setup()); };
        waitUntil([&] { return ready() || std::holds_alternative<Provisioner::Failed>(service.setup()); },
                  std::chrono::seconds(10));
        // A machine whose volume cannot take the runtime skips with the setup's own figures.
        if (setupFailure().starts_with("Setting up Python needs "))
            GTEST_SKIP() << setupFailure();
        ASSERT_TRUE(ready()) << setupFailure();
    }
    std::string setupFailure() const
    {
        const auto* failed = std::get_if<sandcell::RuntimeProvisioner::Failed>(&service.setup());
        return failed ? failed->message.toStdString() : std::string("not failed, state ") + std::to_string(service.setup().index());
    }
    static void TearDownTestSuite()
    {
        runtime.reset();
        QDir(sandcell::RuntimeLayout::standard().root).removeRecursively();
    }
    void TearDown() override
    {
        pane.reset();
        runTask(service.shutdown(std::chrono::seconds(5)), sandboxRoad);
        manager->stopAll();
        manager->waitForStoppedSyncs();
        qunsetenv("KELDRA_RUNTIME_MANIFEST");
        qunsetenv("SSL_CERT_FILE");
        if (previousRuntimeDir.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntimeDir);
    }

    std::string newNotebook(const std::string& source)
    {
        log().upsert(user, "Asset", {{"id", notebookId}, {"assetType", devserver::notebookAssetKind}, {"title", "Road"},
                                     {"content", ""}, {"data", R"({"notebook":{"storage":"cells-v1"}})"},
                                     {"isFavorite", "false"}, {"processingStatus", "ready"}, {"deletedAt", std::nullopt},
                                     {"createdAt", "2026-01-01T00:00:00.000Z"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}});
        return devserver::NotebookShapeRows(log()).insertCell(user, notebookId, std::nullopt, true, "python", source);
    }
    void openPane()
    {
        pane = std::make_unique<NotebookDocumentView>(QString::fromLatin1(notebookId), QStringLiteral("Road"), QString(),
                                                      chrome, [](const QString&) {},
                                                      NotebookDependencies{client, manager}, nullptr, &service);
        pane->resize(760, 420);
        pane->show();
    }
    // Waits for the cell to sync in, then runs it as the Run button does.
    void run(const std::string& cellId)
    {
        const QString id = QString::fromStdString(cellId);
        ASSERT_TRUE(waitUntil([&] { return hasCell(id) && pane->model().hasRunnableCells(); }, std::chrono::seconds(30)));
        pane->model().actions(nullptr)->run(id);
    }
    bool hasCell(const QString& cellId) const
    {
        const auto& cells = pane->model().snapshot().cells;
        return std::any_of(cells.begin(), cells.end(), [&](const NotebookCellRow& cell) { return cell.id == cellId; });
    }
    std::optional<NotebookExecutionRow> lastExecution(const std::string& cellId) const
    {
        std::optional<NotebookExecutionRow> last;
        for (const NotebookExecutionRow& execution : pane->model().snapshot().executions)
            if (execution.cellId == QString::fromStdString(cellId))
                last = execution;
        return last;
    }
    bool finished(const std::string& cellId) const
    {
        const std::optional<NotebookExecutionRow> execution = lastExecution(cellId);
        return execution && execution->status != "pending" && execution->status != "running"
            && pane->model().snapshot().activeRuns.empty();
    }
    QStringList printed(const std::string& cellId) const
    {
        const std::optional<NotebookExecutionRow> execution = lastExecution(cellId);
        QStringList texts;
        for (const NotebookOutputRow& output : pane->model().snapshot().outputs)
            if (execution && output.executionId == execution->id)
                texts << output.text.value_or(output.ename.value_or(QString()));
        return texts;
    }
    std::size_t openSessions() const { return server->notebookRuns().openSessions().size(); }

    QTemporaryDir folder;
    QTemporaryDir sockets;
    const QByteArray previousRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    NotebookSetupStore store;
    SandcellService service;
    NotebookChrome chrome;
    std::shared_ptr<APITransport> transport = std::make_shared<APITransport>(builder, tokens);
    std::shared_ptr<APIClient> client = std::make_shared<APIClient>(transport, builder);
    std::shared_ptr<ShapeSyncManager> manager = std::make_shared<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; }, &monitor});
    std::unique_ptr<NotebookDocumentView> pane;
    static inline std::unique_ptr<StandInRuntimeServer> runtime;
};

} // namespace

TEST_F(NotebookSandboxRoadTest, APythonCellRunsInTheSandboxAndItsOutputSyncsIntoThePane)
{
    const std::string cell = newNotebook("import socket\nprint(6 * 7, sorted(n for _, n in socket.if_nameindex()))");
    openPane();
    run(cell);
    ASSERT_TRUE(waitUntil([&] { return finished(cell) && !printed(cell).isEmpty(); }, sandboxRoad));
    EXPECT_EQ(lastExecution(cell)->status, "ok");
    // Only the sandbox's loopback answers: the simulated runner would print nothing.
    EXPECT_EQ(printed(cell), QStringList{QStringLiteral("42 ['lo']\n")});
    EXPECT_TRUE(service.runningNotebooks().contains(notebookId));
    EXPECT_EQ(openSessions(), 1u);
    // The pane's blocks are built from the synced rows after them: then its gutter shows the count.
    ASSERT_TRUE(waitUntil([&] {
        const auto* count = pane->findChild<QLabel*>(QStringLiteral("executionLabel"));
        return count && count->text() == QStringLiteral("[1]");
    }, std::chrono::seconds(30)));
    test::screenshotsLightAndDark(*pane, QStringLiteral("notebook-sandbox-output"));
}

TEST_F(NotebookSandboxRoadTest, AnInterruptKeepsTheSessionAndARestartEndsIt)
{
    const std::string first = newNotebook("counter = 41\nopen('/work/sleeping', 'w').close()\nimport time\ntime.sleep(300)");
    const std::string second = devserver::NotebookShapeRows(log()).insertCell(user, notebookId, first, false, "python",
                                                                              "counter += 1\nprint(counter)");
    openPane();
    run(first);
    // Interrupted once it sleeps: an interrupt that reaches an idle kernel ends nothing.
    const QString sleeping = NotebookFolders::defaultFolders().work(notebookId) + QStringLiteral("sleeping");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(sleeping); }, sandboxRoad));
    service.interrupt(notebookId);
    // The execution's row can sync in before its outputs.
    ASSERT_TRUE(waitUntil([&] { return finished(first) && !printed(first).isEmpty(); }, sandboxRoad));
    EXPECT_EQ(lastExecution(first)->status, "interrupted");
    EXPECT_TRUE(printed(first).join(QString()).contains(QStringLiteral("KeyboardInterrupt")));
    // The kernel kept its variables: the interrupt ended the cell, not the session.
    run(second);
    ASSERT_TRUE(waitUntil([&] { return finished(second) && !printed(second).isEmpty(); }, sandboxRoad));
    EXPECT_EQ(printed(second), QStringList{QStringLiteral("42\n")});
    EXPECT_TRUE(server->notebookRuns().endReasons().empty());

    runTask(service.restartPython(notebookId), sandboxRoad);
    EXPECT_EQ(server->notebookRuns().endReasons(), std::vector<std::string>{"restart"});
    // The notebook is still open, so a fresh session starts, in a fresh kernel.
    ASSERT_TRUE(waitUntil([&] { return service.runningNotebooks().contains(notebookId); }, sandboxRoad));
    run(second);
    ASSERT_TRUE(waitUntil([&] { return finished(second) && printed(second).join(QString()).contains("NameError"); },
                          sandboxRoad));
    EXPECT_EQ(openSessions(), 1u);
}

} // namespace keldra
