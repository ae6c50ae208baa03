#include "notebooks/SandcellService.h"

#include "KernelDouble.h"
#include "SandcellDouble.h"
#include "core/Defaults.h"
#include "devserver/NotebookRunRoutes.h"
#include "notebooks/NotebookSetupStore.h"
#include "sandcell/GuestBridge.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <sandcell/KernelChannel.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace keldra::test;

constexpr auto guestRunLimit = std::chrono::seconds(90);

// The service with the sandbox's own run loop, the program's run client of the stand-in and a real
// kernel behind the guest's bridge; only the machine host is a double.
class SandcellRunLoopTest : public ::testing::Test {
protected:
    SandcellRunLoopTest()
    {
        host->channel = runTask(sandcell::KernelChannel::connect(bridge.socketPath(), sandcell::test::guestStartSeconds,
                                                                 std::chrono::milliseconds(1500), [](const QString&) {}),
                                guestRunLimit)
                            .first;
        QDir().mkpath(folder.filePath(QStringLiteral("work")));
        host->workFolder = folder.filePath(QStringLiteral("work"));
        SandcellRuntime runtime = SandcellRuntime::installed();
        useSandcellDoubles(runtime, provisioner, host);
        runtime.setupPackages = packages.checker();
        launchOnDoubles(service, std::move(runtime), defaults, store, folder, *provisioner);
    }
    ~SandcellRunLoopTest() override
    {
        // The service holds this database's queue once a notebook is open, so it stops before the
        // queue closes. The test has shut it down already, so shutdown has to bear a second call.
        runTask(service.shutdown(std::chrono::seconds(5)));
        database->dbQueue()->close();
    }

    devserver::NotebookRuns& runs() { return backend.server().notebookRuns(); }

    // Order matters here: defaults takes its path from folder, and service comes last so that it
    // is destroyed before what it uses.
    sandcell::test::GuestBridge bridge;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    NotebookSetupStore store;
    TestBackend backend;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(QStringLiteral("run-loop"));
    std::shared_ptr<DoubleProvisioner> provisioner = std::make_shared<DoubleProvisioner>();
    std::shared_ptr<DoubleHost> host = std::make_shared<DoubleHost>();
    DoublePackages packages;
    SandcellService service;
};

} // namespace

TEST_F(SandcellRunLoopTest, AQueuedRunIsClaimedRunInTheKernelAndReportedOverTheBackend)
{
    service.openNotebook(QStringLiteral("nb-1"), QStringLiteral("Sales"), backend.sharedClient(), database->dbQueue());
    // The array lists order 1 before order 0. c2 needs the x set by c1, so 42 comes out only if
    // the run follows order and not array position.
    const std::string runId = runs().queue("nb-1", nlohmann::ordered_json::parse(R"j([
        {"order":1,"cellId":"c2","kind":"python","revision":1,"sourceHash":"h2","source":"print(x * 7)\n1/0"},
        {"order":0,"cellId":"c1","kind":"python","revision":1,"sourceHash":"h1","source":"x = 6"},
        {"order":2,"cellId":"c3","kind":"python","revision":1,"sourceHash":"h3","source":"print('never')"}])j"));
    service.runsChanged("nb-1", true);
    ASSERT_TRUE(waitUntil([&] { return runs().run(runId)->finished; }, guestRunLimit));

    const auto run = *runs().run(runId);
    EXPECT_EQ(run.status, "failed");
    // A cell that starts reports twice, running and then its outcome: c1 gives entries 0 and 1, c2
    // gives 2 and 3. The error ends the run, so c3 adds none.
    ASSERT_EQ(run.executions.size(), 4u);
    EXPECT_EQ(run.executions[0]["status"], "running");
    EXPECT_EQ(run.executions[1]["status"], "ok");
    EXPECT_EQ(run.executions[3]["status"], "error");
    EXPECT_EQ(run.executions[3]["executionSeq"], 2);
    EXPECT_EQ(run.executions[3]["outputs"][0]["text"], "42\n");
    EXPECT_EQ(run.executions[3]["outputs"][1]["ename"], "ZeroDivisionError");
    // A failed run leaves the session open; the shutdown below is what ends it, as quit.
    ASSERT_EQ(runs().openSessions().size(), 1u);
    EXPECT_EQ(runs().openSessions().begin()->second, "nb-1");

    runTask(service.shutdown(std::chrono::seconds(5)));
    EXPECT_EQ(runs().endReasons(), std::vector<std::string>{"quit"});
}

} // namespace keldra
