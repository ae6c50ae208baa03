#include "notebooks/SandcellService.h"

#include "KernelDouble.h"
#include "api/catalog/NotebookRunAPIClient.h"
#include "SandcellDouble.h"
#include "core/Defaults.h"
#include "devserver/NotebookRunRoutes.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/TrackedSessionsAPI.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "sync/ShapeSyncManager.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace keldra {
namespace {

using namespace keldra::test;
using Provisioner = sandcell::RuntimeProvisioner;
using Reason = sandcell::SessionEndReason;

// The service over the sandbox's doubles, with a real client of the stand-in, a real account
// database and folders of its own.
class NotebookSessionsTest : public ::testing::Test {
protected:
    // The runtime is filled in completely before the launch, because the service takes it over by
    // move.
    NotebookSessionsTest()
    {
        // The counter gives each fixture in the process its own database name, sessions-1,
        // sessions-2 and so on, so no test sees the rows of another.
        static std::atomic<int> folders{0};
        database = std::make_shared<AppDatabase>(QStringLiteral("sessions-%1").arg(++folders));
        SandcellRuntime runtime;
        useSandcellDoubles(runtime, provisioner, host);
        // Loops claim every 20 ms to keep the waits short. Each is stored here before the service
        // gets it, and all of them execute on the one shared kernel double.
        runtime.makeRunLoop = [this](sandcell::NotebookRunLoop::Parameters parameters) {
            parameters.pollInterval = std::chrono::milliseconds(20);
            loops.push_back(std::make_shared<ClaimingRunLoop>(std::move(parameters), kernel));
            return loops.back();
        };
        runtime.setupPackages = packages.checker();
        // The stop token is ignored: a sleep ends when the test advances the manual clock.
        runtime.sleep = [this](std::chrono::milliseconds duration, std::stop_token) { return sleep.sleeper()(duration); };
        launchOnDoubles(service, std::move(runtime), defaults, store, folder, *provisioner);
    }
    // The order matters: the service shuts down first, then the loops run out, and the database
    // closes last, when nothing of theirs needs it any more.
    ~NotebookSessionsTest() override
    {
        runTask(service.shutdown(std::chrono::seconds(5)));
        // A claim still in flight is read to its end, so the stand-in stops without waiting on it.
        waitUntil([&] { return std::all_of(loops.begin(), loops.end(), [](const auto& loop) { return loop->ended; }); });
        database->dbQueue()->close();
    }

    void open(const QString& id = QStringLiteral("nb-1"))
    {
        service.openNotebook(id, QStringLiteral("Sales"), backend.sharedClient(), database->dbQueue());
    }

    // Creates the folder, since a setup folder that does not exist on disk is left out of the
    // session. Tests wanting such a folder use the plain path instead.
    QString sharedFolder(const QString& name)
    {
        QDir().mkpath(folder.filePath(name));
        return folder.filePath(name);
    }

    devserver::NotebookRuns& runs() { return backend.server().notebookRuns(); }

    // A run of the notebook queued at the stand-in and claimed by another attempt than any loop's,
    // as a lost loop holds it.
    sandcell::RunClaim heldRun()
    {
        // Queued and claimed in one go by a device of its own. Until this run is finished the
        // notebook is busy, so the fixture's loops cannot claim it; call this before opening the
        // notebook or once its loop is done.
        const std::string runId = runs().queue("nb-1", nlohmann::ordered_json::parse(
            R"j([{"order":0,"cellId":"c1","kind":"python","revision":1,"sourceHash":"h1","source":"print(1)"}])j"));
        NotebookRunAPIClient client(*backend.sharedClient());
        const sandcell::ClaimAnswer answer = runTask(client.claim("nb-1", "lost-device", {}));
        const auto* claim = std::get_if<sandcell::RunClaim>(&answer.value);
        EXPECT_TRUE(claim && claim->runId == QString::fromStdString(runId));
        // The check above records a failure without leaving, as a function with a return value
        // cannot use the asserting form; an empty claim is returned then.
        return claim ? *claim : sandcell::RunClaim{};
    }
    // What the loop that adopted the run would send at its end; the notebook's next run can then be claimed.
    void finishHeld(const sandcell::RunClaim& claim)
    {
        // Needs the attempt id from the claim as well as the run id, since the backend refuses a
        // report from another attempt.
        NotebookRunAPIClient client(*backend.sharedClient());
        runTask(client.finish(claim.runId, claim.attemptId, QStringLiteral("done")));
    }
    // Polls, because the service reports the end on its own time. The status is checked along with
    // the flag, so a run that finished in another way does not pass.
    bool endedInterrupted(const sandcell::RunClaim& claim)
    {
        return waitUntil([&] {
            const auto run = runs().run(claim.runId.toStdString());
            return run && run->finished && run->status == "interrupted";
        });
    }

    // Declared first because the defaults file below lies in it and members are initialised in the
    // order of declaration.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    NotebookSetupStore store;
    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DoubleProvisioner> provisioner = std::make_shared<DoubleProvisioner>();
    std::shared_ptr<DoubleHost> host = std::make_shared<DoubleHost>();
    std::shared_ptr<DoubleKernel> kernel = std::make_shared<DoubleKernel>();
    DoublePackages packages;
    // In order of creation. Holding them here keeps a loop's counters and end reasons readable
    // after the service has let go of it.
    std::vector<std::shared_ptr<ClaimingRunLoop>> loops;
    ManualSleep sleep;
    // Declared last, so it is destroyed first, while the doubles, the database and the sleep it
    // was given still exist.
    SandcellService service;
};

// The local rows of a notebook table, each as its columns joined by "|", in column order (the
// stand-in's row ids are random).
std::vector<std::string> localRows(AppDatabase& database, const std::string& columns, const std::string& table)
{
    // Sorting by the selected columns makes the result independent of the order in which rows were
    // synced. Column and table names go into the statement as text, so they must be constants of
    // the tests.
    return database.dbQueue()->read([&](SQLite::Database& db) {
        SQLite::Statement select(db, "SELECT " + columns + " FROM " + table + " ORDER BY " + columns);
        std::vector<std::string> rows;
        while (select.executeStep()) {
            std::string row;
            // An empty value still gets its separator: an error output without name and text reads
            // "c2|error|||ZeroDivisionError".
            for (int i = 0; i < select.getColumnCount(); ++i)
                row += (i ? "|" : "") + select.getColumn(i).getString();
            rows.push_back(row);
        }
        return rows;
    });
}

TEST_F(NotebookSessionsTest, AQueuedRunIsClaimedAndExecutedOverTheBackend)
{
    open();
    // The doubles answer at once, so a plain open has its loop ready when the call returns.
    ASSERT_EQ(loops.size(), 1u);
    // The second cell divides by zero to show that a run stops at its first error: two executions
    // are reported and the third cell has none.
    const std::string runId = runs().queue("nb-1", nlohmann::ordered_json::parse(R"j([
        {"order":0,"cellId":"c1","kind":"python","revision":1,"sourceHash":"h1","source":"print(\"hello\")"},
        {"order":1,"cellId":"c2","kind":"python","revision":1,"sourceHash":"h2","source":"1/0"},
        {"order":2,"cellId":"c3","kind":"python","revision":1,"sourceHash":"h3","source":"print(\"never\")"}])j"));
    service.runsChanged("nb-1", true);
    ASSERT_TRUE(waitUntil([&] { return runs().run(runId)->finished; }));

    // The copy is taken once the run is finished, so the checks below look at one fixed state.
    const auto run = *runs().run(runId);
    EXPECT_EQ(run.status, "error");
    ASSERT_EQ(run.executions.size(), 2u);
    EXPECT_EQ(run.executions[0]["outputs"][0]["text"], "hello\n");
    EXPECT_EQ(run.executions[1]["status"], "error");
    EXPECT_EQ(run.executions[1]["outputs"][0]["ename"], "ZeroDivisionError");
    EXPECT_EQ(loops[0]->parameters.deviceId, TrackedSessionsAPI::notebookDeviceId(defaults));
    EXPECT_EQ(loops[0]->nudges, 1);

    // What was reported reaches the account's database through the notebook's shapes.
    ShapeSyncManager sync;
    // The backend keeps ownership of the request builder, so the shared pointer gets a deleter
    // that does nothing; the default one would delete an object it does not own.
    sync.setDatabase(database, std::shared_ptr<RequestBuilder>(&backend.builder(), [](RequestBuilder*) {}), backend.tokens);
    sync.startNotebookSync("nb-1");
    const auto outputs = [&] { return localRows(*database, "cellId, outputType, name, text, ename", "notebook_output"); };
    const auto executions = [&] { return localRows(*database, "cellId, revision, status", "notebook_execution"); };
    const auto sessions = [&] { return localRows(*database, "assetId, imageDigest", "kernel_session"); };
    // Outputs, executions and sessions sync separately, so all three counts are awaited before any
    // content is compared.
    EXPECT_TRUE(waitUntil([&] { return outputs().size() == 2 && executions().size() == 2 && sessions().size() == 1; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(outputs(), (std::vector<std::string>{"c1|stream|stdout|hello\n|", "c2|error|||ZeroDivisionError"}));
    EXPECT_EQ(executions(), (std::vector<std::string>{"c1|1|ok", "c2|1|error"}));
    EXPECT_EQ(sessions(), std::vector<std::string>{"nb-1|sha256:double"});
    // Stopping comes first, then the wait for what was stopped, so that no sync still uses the
    // database when the manager goes out of scope.
    sync.stopAll();
    sync.waitForStoppedSyncs();

    // The session opened for the run is on record until the shutdown ends it.
    const std::map<QString, QString> open = TrackedSessionsAPI::openSessions(defaults);
    // The record lives in the defaults, where a later launch can find it. Shutdown clears it and
    // sends "quit", as the notebook is still open.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.begin()->second, "nb-1");
    runTask(service.shutdown(std::chrono::seconds(5)));
    EXPECT_TRUE(TrackedSessionsAPI::openSessions(defaults).empty());
    EXPECT_EQ(runs().endReasons(), std::vector<std::string>{"quit"});
}

// The launch comes before any account can send; the sessions a crash left open wait for it. A
// build without a runtime leaves them on record for the next one that has it.
TEST_F(NotebookSessionsTest, TheSessionsACrashLeftOpenEndWhenAnAccountCanSend)
{
    // The pass without a runtime must send nothing: the single "crash" expected after the loop
    // comes from the second pass.
    for (const bool withRuntime : {false, true}) {
        SCOPED_TRACE(withRuntime);
        // Writes the record straight into the defaults, as a process that ended without cleaning
        // up would leave it.
        defaults.setStringMap(QStringLiteral("keldra_notebook_open_sessions"), {{"session-old", "nb-1"}});
        SandcellRuntime runtime;
        if (withRuntime) {
            useSandcellDoubles(runtime, std::make_shared<DoubleProvisioner>(), std::make_shared<DoubleHost>());
            runtime.makeRunLoop = [](sandcell::NotebookRunLoop::Parameters) { return std::make_shared<DoubleRunLoop>(); };
            runtime.setupPackages = packages.checker();
        }
        SandcellService next;
        next.setDefaults(defaults);
        next.setRuntime(runtime);
        next.launch();
        EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults).size(), 1u);
        // With a runtime the record is cleared by the time this returns, but the request to the
        // backend is still under way, hence the wait after the loop.
        next.endStaleSessions(backend.sharedClient());
        EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults).empty(), withRuntime);
    }
    ASSERT_TRUE(waitUntil([&] { return runs().endReasons() == std::vector<std::string>{"crash"}; }));
}

TEST_F(NotebookSessionsTest, TheSessionGetsTheReachableFoldersHostsTunnelsAndCache)
{
    // Of the three folders just the middle one exists on disk, so the two left out are not
    // neighbours and the notice has to gather them.
    store.setSetup(NotebookSetup{{{QUuid::createUuid(), "a", folder.filePath("gone-a"), std::nullopt},
                                  {QUuid::createUuid(), "kept", sharedFolder("kept"), std::nullopt},
                                  {QUuid::createUuid(), "b", folder.filePath("gone-b"), std::nullopt}},
                                 {},
                                 {"pypi.org"},
                                 {{QUuid::createUuid(), "db", "db.internal", 5432, 15432}}});
    open();
    ASSERT_EQ(host->setups.size(), 1u);
    const sandcell::KernelSessionSetup& setup = host->setups[0];
    EXPECT_EQ(setup.shares, (std::vector<sandcell::KernelSessionSetup::Share>{{"kept", folder.filePath("kept")}}));
    EXPECT_EQ(setup.allowedHosts, std::vector<QString>{"pypi.org"});
    // The setup entry gives 5432 before 15432, while the session's tunnel starts with 15432 and
    // ends with 5432.
    EXPECT_EQ(setup.tunnels, (std::vector<sandcell::KernelSessionSetup::Tunnel>{{15432, "db.internal", 5432}}));
    ASSERT_TRUE(setup.pipCache);
    EXPECT_TRUE(setup.pipCache->endsWith("/Keldra/pip-cache/"));
    // Folders that were not found do not stop the session. They are named by their paths inside
    // the notebook, /data/a and /data/b, not by those on this computer.
    EXPECT_EQ(service.notice("nb-1"), "Not found, so not in /data: /data/a, /data/b. Check Settings \u25B8 Setup.");
    EXPECT_TRUE(service.runningNotebooks().contains("nb-1"));
    // The setup is remembered as it was at the start; needsRestart later compares a changed one
    // with it.
    EXPECT_EQ(service.startedSetups().value("nb-1"), store.setup());
    // Without packages nothing is installing, yet the check runs with installation on.
    EXPECT_EQ(packages.calls, (std::vector<std::pair<std::vector<QString>, bool>>{{{}, true}}));
    EXPECT_TRUE(service.extras().contains("nb-1"));
}

// The check after a run executes on the kernel the next run needs: the loop goes on only once it
// has ended, with the extras it found in place.
TEST_F(NotebookSessionsTest, TheCheckAfterARunEndsBeforeTheLoopGoesOn)
{
    store.setSetup(NotebookSetup{{}, {"pandas"}, {}, {}});
    open();
    ASSERT_EQ(loops.size(), 1u);
    packages.report = sandcell::SetupPackages::Report{{}, {}, std::nullopt, {"numpy"}};
    // Set after the open, so the check at the start has already passed and just the one after the
    // run is held.
    packages.hold = true;
    // Called as the loop would call it after a run. The returned task is what the loop waits for,
    // so it must stay unready while the check is held.
    QCoro::Task<void> after = loops[0]->parameters.afterRun(nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(after.isReady());
    // The flag is false here and true at the start of a session: after a run the packages are
    // checked without installing any.
    EXPECT_EQ(packages.calls.back(), std::pair(std::vector<QString>{"pandas"}, false));
    packages.release.start(0);
    ASSERT_TRUE(waitUntil([&] { return after.isReady(); }));
    EXPECT_EQ(service.extras().value("nb-1"), QStringList{"numpy"});
}

TEST_F(NotebookSessionsTest, OneStartAtATimeAndClosingWhileInstallingLeavesNothing)
{
    store.setSetup(NotebookSetup{{}, {"pandas==9.9"}, {}, {}});
    // Set before the open, so the start is caught in the middle of installing.
    packages.hold = true;
    open();
    // The notebook is already starting, so a second request is ignored and the host sees one
    // setup.
    service.startSession("nb-1");
    EXPECT_EQ(host->setups.size(), 1u);
    EXPECT_EQ(service.installing().value("nb-1"), QStringList{"pandas==9.9"});
    EXPECT_EQ(service.pythonState("nb-1").kind, NotebookPythonState::Kind::installing);

    service.closeNotebook("nb-1");
    // The held installation ends after the notebook was closed. The start must notice that and
    // finish without making a loop or leaving the notebook among those running or installing.
    packages.release.start(0);
    ASSERT_TRUE(waitUntil([&] { return service.starting().isEmpty(); }));
    EXPECT_TRUE(loops.empty());
    EXPECT_TRUE(service.runningNotebooks().isEmpty());
    EXPECT_TRUE(service.installing().isEmpty());
}

TEST_F(NotebookSessionsTest, AFailedInstallIsASentenceAndCellsStillRun)
{
    store.setSetup(NotebookSetup{{}, {"pandas==9.9"}, {}, {}});
    // Pip's output carries both parts of the sentence: the wanted pandas==9.9 and the listed
    // versions, of which the last, 2.2.3, is called the newest. The failure stays a notice, and
    // the loop is made all the same.
    packages.report = sandcell::SetupPackages::Report{
        {"pandas==9.9"}, {}, "ERROR: Could not find a version (from versions: 1.0.0, 2.2.3)\n"
                             "ERROR: No matching distribution found for pandas==9.9\n",
        {"requests"}};
    open();
    EXPECT_EQ(service.notice("nb-1"), "No version matches pandas==9.9. The newest is 2.2.3: change it in Settings \u2192 Setup.");
    EXPECT_EQ(service.extras().value("nb-1"), QStringList{"requests"});
    EXPECT_EQ(loops.size(), 1u);

    // A machine that does not start is a different matter from a failed package: it is recorded as
    // the notebook's session error, and the next start that works removes it.
    host->sessionFailure = QStringLiteral("The machine did not boot.");
    service.setStarting({});
    open("nb-2");
    EXPECT_EQ(service.sessionErrors().value("nb-2"), "The machine did not boot.");
    host->sessionFailure.reset();
    service.startSession("nb-2");
    EXPECT_FALSE(service.sessionErrors().contains("nb-2"));
}

TEST_F(NotebookSessionsTest, PipFailuresBecomeSentences)
{
    // Without a line naming the package, the sentence lists the whole setup, "x, y", and quotes
    // the last line that is not blank. With one, spaces and the carriage return around the name
    // are trimmed. A version list of "none", or one ending in an empty entry such as "0.1, ",
    // counts as no versions and leads to the advice to check the name. The last case separates its
    // lines with U+2028 instead of a newline.
    const struct {
        const char* error;
        const char* message;
    } cases[] = {
        {"Collecting x\n\nERROR: the disk is full\n\n", "Couldn't install x, y from your setup: ERROR: the disk is full"},
        {"No matching distribution found for  torch==0.1 \r\nmore", "Couldn't find torch==0.1 on PyPI: check its name in Settings \u2192 Setup."},
        {"(from versions: none)\nNo matching distribution found for torch", "Couldn't find torch on PyPI: check its name in Settings \u2192 Setup."},
        {"(from versions: 1.0.0, 2.2.3)\nNo matching distribution found for x==3", "No version matches x==3. The newest is 2.2.3: change it in Settings \u2192 Setup."},
        {"(from versions: 0.1, )\u2028No matching distribution found for x\u2028y", "Couldn't find x on PyPI: check its name in Settings \u2192 Setup."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SandcellService::packageSetupMessage({"x", "y"}, QString::fromUtf8(c.error)), QString::fromUtf8(c.message))
            << c.error;
}

TEST_F(NotebookSessionsTest, TheLoopsEndReasonAndAResetSetTheRightState)
{
    open();
    ASSERT_EQ(loops.size(), 1u);
    // "restartRunAll" ends a session without a word, while "restart" coming from the loop leaves a
    // notice, since the variables went away to stop the code.
    loops[0]->parameters.onSessionEnded("restartRunAll");
    EXPECT_EQ(service.notice("nb-1"), std::nullopt);
    loops[0]->parameters.onSessionEnded("restart");
    EXPECT_EQ(service.notice("nb-1"), "Python was restarted to stop the code; variables were cleared.");

    service.setExtras({{"nb-1", {"requests"}}});
    // A reset empties the list of extras, stops the machine with its own reason and starts a new
    // session, hence the second loop.
    runTask(service.resetEnvironment("nb-1"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(service.extras().contains("nb-1"));
    EXPECT_EQ(host->stops.back(), std::pair(QString("nb-1"), Reason::reset));
    ASSERT_EQ(loops.size(), 2u);
    // The reset took the loop away before the machine stopped: no session end is sent for it.
    EXPECT_TRUE(loops[0]->endReasons.empty());

    // A failed reset of a notebook without a loop still starts a session.
    service.closeNotebook("nb-1");
    // Puts the notebook back among the open ones without starting it, which openNotebook would do.
    // That gives an open notebook that has no loop.
    service.setOpenNotebook("nb-1", {backend.sharedClient(), database->dbQueue()});
    // Even when the host cannot reset, the notebook must not be left without Python, so a third
    // loop is expected.
    host->resetFails = true;
    runTask(service.resetEnvironment("nb-1"));
    EXPECT_EQ(loops.size(), 3u);
}

TEST_F(NotebookSessionsTest, ChartWidthsAreRoundedUpAndCheckedBeforeConversion)
{
    // Widths round up to a multiple of 40: 641 becomes 680 and 680 stays. Zero, negative and
    // not-a-number widths fall back to 720. Huge ones end at 2147483640, the largest multiple of
    // 40 that fits an int; converting such a double to int without a check first would be
    // undefined behaviour.
    const struct {
        double width;
        int expected;
    } cases[] = {{0, 720}, {-5, 720}, {641, 680}, {680, 680}, {0.5, 40},
                 {std::nan(""), 720}, {std::numeric_limits<double>::infinity(), 2147483640}, {1e300, 2147483640}};
    EXPECT_EQ(service.chartWidth("unknown"), 720);
    for (const auto& c : cases) {
        service.setChartColumn("nb", c.width);
        EXPECT_EQ(service.chartWidth("nb"), c.expected) << c.width;
    }
}

TEST_F(NotebookSessionsTest, ABuildKeepsItsNotebookOpenAndEndsQuietly)
{
    // Marked as building before the open, so the machine is reported busy from the start although
    // no run is queued.
    service.setBuilding({"nb-1"});
    service.markOnScreen("nb-1");
    open();
    EXPECT_EQ(host->busy.back(), std::pair(QString("nb-1"), true));
    // Closing takes the notebook off the screen, but it stays open for the build, and its machine
    // and loop go on.
    service.closeNotebook("nb-1");
    EXPECT_FALSE(service.onScreen().contains("nb-1"));
    EXPECT_TRUE(service.openNotebooks().contains("nb-1"));

    // The end of the build carries out the close that was put off. The machine stops as idle, but
    // without the notice an idle stop gives otherwise, and the mark that silenced it is used up.
    service.buildEnded("nb-1");
    ASSERT_TRUE(waitUntil([&] { return !service.runningNotebooks().contains("nb-1"); }));
    EXPECT_EQ(host->stops.back(), std::pair(QString("nb-1"), Reason::idle));
    EXPECT_FALSE(service.openNotebooks().contains("nb-1"));
    EXPECT_EQ(service.notice("nb-1"), std::nullopt);
    EXPECT_TRUE(service.quietStops().isEmpty());
    EXPECT_EQ(loops.size(), 1u);

    // Without a live machine the quiet stop waits for the next one.
    service.setBuilding({"nb-2"});
    // No machine is live for this notebook, so the mark stays until the next session end takes it;
    // that end gives no notice either.
    service.buildEnded("nb-2");
    EXPECT_TRUE(service.quietStops().contains("nb-2"));
    service.sessionEnded("nb-2", Reason::idle);
    EXPECT_EQ(service.notice("nb-2"), std::nullopt);
    EXPECT_TRUE(service.quietStops().isEmpty());
}

TEST_F(NotebookSessionsTest, AStoppedMachineEndsItsLoopAndAnswersByReason)
{
    // Being built is what makes Python start again after a crash in the steps below.
    service.setBuilding({"nb-1"});
    open();
    service.sessionEnded("nb-1", Reason::crash);
    EXPECT_EQ(service.notice("nb-1"), "Python stopped unexpectedly; variables were cleared.");
    // The loop hears of the end a little later than the notice appears, so this is awaited. No new
    // loop is there yet: the restart waits for the five seconds advanced next.
    ASSERT_TRUE(waitUntil([&] { return !loops[0]->endReasons.empty(); }));
    EXPECT_EQ(loops[0]->endReasons, std::vector<QString>{"crash"});
    EXPECT_EQ(loops.size(), 1u);
    sleep.advance(std::chrono::seconds(5));
    EXPECT_EQ(loops.size(), 2u);

    // The backend knows no disk-full reason: that stop reaches it as a machine that stopped unasked.
    service.sessionEnded("nb-1", Reason::diskFull);
    ASSERT_TRUE(waitUntil([&] { return !loops[1]->endReasons.empty(); }));
    EXPECT_EQ(loops[1]->endReasons, std::vector<QString>{"crash"});
    sleep.advance(std::chrono::seconds(5));
    EXPECT_EQ(loops.size(), 3u);

    service.setExtras({{"nb-1", {"requests"}}});
    // Clears the disk-full notice, so the empty one expected below tells something about the
    // reset.
    service.dismissNotice("nb-1");
    service.sessionEnded("nb-1", Reason::reset);
    EXPECT_FALSE(service.extras().contains("nb-1"));
    EXPECT_EQ(service.notice("nb-1"), std::nullopt);
    // A machine stopped by a reset is not started again by the delay that follows a crash, so the
    // count stays at three.
    sleep.advance(std::chrono::seconds(5));
    EXPECT_EQ(loops.size(), 3u);

    // These ends are sent for a notebook that was not opened, which leaves the wording as the sole
    // effect to check. Restart and quit were asked for and give no notice.
    const struct {
        Reason reason;
        std::optional<QString> notice;
    } notices[] = {{Reason::idle, "Python stopped after 15 minutes idle; variables were cleared."},
                   {Reason::evicted, "Python was stopped to free memory; variables were cleared."},
                   {Reason::diskFull, "This notebook's disk quota is full, so Python was stopped; variables were "
                                      "cleared. Remove files from /work, or reset the environment, and run again."},
                   {Reason::restart, std::nullopt}, {Reason::quit, std::nullopt}};
    for (const auto& c : notices) {
        // Without this the disk-full notice would still be there for the restart and quit cases,
        // which expect none.
        service.dismissNotice("untracked");
        service.sessionEnded("untracked", c.reason);
        EXPECT_EQ(service.notice("untracked"), c.notice);
    }
}

// A crash starts Python again only for a notebook being built, five seconds later; that session's
// loop gets the run the lost loop handed over. With no session to come (a crash while runs merely
// wait, a closed notebook, quit) a handed-over run ends "interrupted".
TEST_F(NotebookSessionsTest, ARunHandedOverAtACrashGoesToTheNextSessionOrEndsInterrupted)
{
    const sandcell::RunClaim held = heldRun();
    service.setBuilding({"nb-1"});
    open();
    ASSERT_EQ(loops.size(), 1u);
    // Tells the service that runs are waiting. The build alone must bring the restart: later the
    // same crash with waiting runs but no build starts nothing.
    service.runsChanged("nb-1", true);
    // Handed over while the lost loop is still in service: its session's end decides.
    loops[0]->parameters.onRunHandedOver(held);
    service.sessionEnded("nb-1", Reason::crash);
    EXPECT_EQ(loops.size(), 1u);
    EXPECT_FALSE(runs().run(held.runId.toStdString())->finished) << "kept for the build's next session";
    // Until now the run was kept unfinished; the restart due after these five seconds makes the
    // loop that adopts it.
    sleep.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return loops.size() == 2; }));
    EXPECT_EQ(loops[1]->adopted, std::vector<QString>{held.runId});
    EXPECT_EQ(loops[0]->endReasons, std::vector<QString>{"crash"});
    // The double adopts the run without finishing it, so the test does. Otherwise the notebook
    // would stay busy and the next heldRun could not claim.
    finishHeld(held);
    // From here on no build is under way, so a crash has no session to follow it.
    service.setBuilding({});

    const sandcell::RunClaim waiting = heldRun();
    loops[1]->parameters.onRunHandedOver(waiting);
    service.sessionEnded("nb-1", Reason::crash);
    EXPECT_TRUE(endedInterrupted(waiting));
    EXPECT_EQ(service.notice("nb-1"), "Python stopped unexpectedly; variables were cleared.");
    // Passes the time a restart would take, to show that none was planned. The second loop still
    // has just the run it adopted at its start.
    sleep.advance(std::chrono::seconds(5));
    EXPECT_TRUE(service.starting().isEmpty());
    EXPECT_EQ(loops.size(), 2u) << "runs that wait start Python when the user runs again";
    EXPECT_EQ(loops[1]->adopted, std::vector<QString>{held.runId});
    // News of runs after the crash is what starts Python again, without any delay to advance.
    service.runsChanged("nb-1", true);
    ASSERT_TRUE(waitUntil([&] { return loops.size() == 3; }));

    // Handed over once the notebook is closed: no session comes for it.
    ASSERT_EQ(loops.size(), 3u);
    service.closeNotebook("nb-1");
    // The loop must have ended before the run is handed over, so that the service gets it with no
    // session present or coming.
    ASSERT_TRUE(waitUntil([&] { return loops[2]->ended; }));
    const sandcell::RunClaim closed = heldRun();
    loops[2]->parameters.onRunHandedOver(closed);
    EXPECT_TRUE(endedInterrupted(closed));
    EXPECT_TRUE(loops[2]->adopted.empty());

    // Waiting at quit.
    const sandcell::RunClaim atQuit = heldRun();
    open();
    ASSERT_TRUE(waitUntil([&] { return loops.size() == 4; }));
    // The notebook is open and its loop in service, so the run waits for that session's end.
    // Shutdown is that end, and it has to settle the run because nothing will adopt it.
    loops[3]->parameters.onRunHandedOver(atQuit);
    runTask(service.shutdown(std::chrono::seconds(5)));
    EXPECT_TRUE(endedInterrupted(atQuit));
    EXPECT_TRUE(loops[3]->adopted.empty());
}

// A closed notebook's loop finishes the run under way and leaves its session open with the machine:
// no end reaches the backend, neither at closing nor at quit, and the record keeps the session for
// the next launch's clean-up.
TEST_F(NotebookSessionsTest, AClosedNotebooksLoopLeavesItsSessionOpen)
{
    const auto queueRun = [&] {
        return runs().queue("nb-1", nlohmann::ordered_json::parse(
            R"j([{"order":0,"cellId":"c1","kind":"python","revision":1,"sourceHash":"h1","source":"print(\"hi\")"}])j"));
    };
    open();
    const std::string first = queueRun();
    service.runsChanged("nb-1", true);
    // The session is opened for a run, so the run has to be over before the close for a session to
    // be on record.
    ASSERT_TRUE(waitUntil([&] { return runs().run(first)->finished; }));
    service.closeNotebook("nb-1");
    ASSERT_TRUE(waitUntil([&] { return loops[0]->ended; }));
    runTask(service.shutdown(std::chrono::seconds(5)));
    // Compare the first test, where the notebook is still open at shutdown: there "quit" is sent
    // and the record is emptied.
    EXPECT_TRUE(runs().endReasons().empty());
    EXPECT_EQ(TrackedSessionsAPI::openSessions(defaults).size(), 1u);
}

// At quit nothing is left running: a machine whose notebook has no loop any more is stopped, and a
// start under way stops its machine once it is up, before the quit is over.
TEST_F(NotebookSessionsTest, QuitStopsMachinesWithoutALoopAndStartsUnderWay)
{
    open();
    ASSERT_EQ(loops.size(), 1u);
    service.closeNotebook("nb-1");
    EXPECT_EQ(host->live, std::vector<QString>{"nb-1"});
    // A live machine counts as an open notebook here, even with the notebook closed, until the
    // shutdown stops it.
    EXPECT_TRUE(service.hasOpenNotebooks());
    runTask(service.shutdown(std::chrono::seconds(5)));
    EXPECT_EQ(host->stopAllReasons, std::vector{Reason::quit});
    EXPECT_TRUE(host->live.empty());
    EXPECT_FALSE(service.hasOpenNotebooks());

    SandcellService next;
    // The host waits for this promise before its machine is up, which holds the start in the
    // middle for as long as the test needs.
    QPromise<void> gate;
    gate.start();
    host->sessionGate = gate.future();
    SandcellRuntime runtime;
    useSandcellDoubles(runtime, provisioner, host);
    runtime.makeRunLoop = [this](sandcell::NotebookRunLoop::Parameters parameters) {
        // The loops of the second service go into the same list, so a count that stays at one
        // proves that it made none.
        loops.push_back(std::make_shared<ClaimingRunLoop>(std::move(parameters), kernel));
        return loops.back();
    };
    runtime.setupPackages = packages.checker();
    launchOnDoubles(next, std::move(runtime), defaults, store, folder, *provisioner);
    next.openNotebook("nb-1", QStringLiteral("Sales"), backend.sharedClient(), database->dbQueue());
    EXPECT_EQ(next.starting(), QSet<QString>{"nb-1"});
    EXPECT_TRUE(next.hasOpenNotebooks());
    bool done = false;
    // The closure holds the captures the coroutine uses after it resumes, so it needs a name and
    // must live until the shutdown is over; a temporary one would be gone by then.
    const auto quitting = [&]() -> QCoro::Task<void> {
        co_await next.shutdown(std::chrono::seconds(5));
        done = true;
    };
    auto quit = quitting();
    // Gives the shutdown its chance to end early. It must not, as the start is still held and its
    // machine would be left running.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    gate.finish();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(host->live.empty());
    // The machine that came up late is stopped by itself with the reason quit, and its start ends
    // before a loop is made.
    EXPECT_EQ(host->stops.back(), std::pair(QString("nb-1"), Reason::quit));
    EXPECT_EQ(loops.size(), 1u);

    // Once shut down (a sign-out does so too), a notebook closed while it starts keeps its machine
    // again, as any closed notebook does until the host lets it go.
    QPromise<void> nextGate;
    nextGate.start();
    host->sessionGate = nextGate.future();
    // Counted before the close, so the check at the end can tell that no further stop was asked
    // for.
    const std::size_t stops = host->stops.size();
    next.openNotebook("nb-1", QStringLiteral("Sales"), backend.sharedClient(), database->dbQueue());
    // Closing during a start prevents the loop but not the machine. After a finished shutdown the
    // service must have left its quitting state, or this machine would be stopped as the one above
    // was.
    next.closeNotebook("nb-1");
    nextGate.finish();
    ASSERT_TRUE(waitUntil([&] { return next.starting().isEmpty(); }));
    EXPECT_EQ(host->live, std::vector<QString>{"nb-1"});
    EXPECT_EQ(host->stops.size(), stops);
}

TEST_F(NotebookSessionsTest, NewRunsWakeTheLoopOrStartASessionOnceReady)
{
    // While the runtime still needs setup, opening the notebook starts nothing, and neither does
    // news of a run; the host is nevertheless told that the notebook is busy.
    service.setSetup(Provisioner::NeedsSetup{1});
    open();
    service.runsChanged("nb-1", true);
    EXPECT_EQ(host->busy.back(), std::pair(QString("nb-1"), true));
    EXPECT_TRUE(loops.empty());
    service.setSetup(Provisioner::Ready{});
    // With the runtime ready the same news starts a session. That start is no nudge, so the count
    // of one below belongs to the call after it.
    service.runsChanged("nb-1", true);
    ASSERT_EQ(loops.size(), 1u);
    service.runsChanged("nb-1", true);
    EXPECT_EQ(loops[0]->nudges, 1);
    service.runsChanged("nb-1", false);
    EXPECT_EQ(host->busy.back(), std::pair(QString("nb-1"), false));

    service.interrupt("nb-1");
    // A notebook without a loop has nothing to interrupt, so the call is ignored and the first
    // loop's count stays at one.
    service.interrupt("none");
    EXPECT_EQ(loops[0]->interrupts, 1);
}

TEST_F(NotebookSessionsTest, RestartingPythonStartsAFreshSessionWithTheSetupToCompare)
{
    open();
    EXPECT_FALSE(service.needsRestart("nb-1", store.setup()));
    // A copy, so the store keeps the setup the session was started with and the added host is the
    // one difference.
    NotebookSetup changed = store.setup();
    changed.hosts.append("example.com");
    EXPECT_TRUE(service.needsRestart("nb-1", changed));
    EXPECT_FALSE(service.needsRestart("nb-2", changed));
    // Without a remembered setup there is nothing to compare with, so no restart is asked for,
    // just as for nb-2, which was not started.
    service.setStartedSetups({});
    EXPECT_FALSE(service.needsRestart("nb-1", changed));

    runTask(service.restartPython("nb-1"));
    EXPECT_EQ(host->stops.back(), std::pair(QString("nb-1"), Reason::restart));
    // A restart tells the old loop why its session ended, whereas a reset takes the loop away
    // first and sends no reason.
    EXPECT_EQ(loops[0]->endReasons, std::vector<QString>{"restart"});
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_TRUE(service.runningNotebooks().contains("nb-1"));
    // The user asked for this restart, so it has no notice, unlike a "restart" that the loop
    // reports itself.
    EXPECT_EQ(service.notice("nb-1"), std::nullopt);
}

// Creates the folders above the file too, so a test can write to a nested path in one step.
QString writeDropped(const QString& path, const QByteArray& bytes = "a,b\n1,2\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST_F(NotebookSessionsTest, DroppedFilesGetFreeNamesAndTheWorkFolderIsNotCopiedIntoItself)
{
    const QUrl csv = QUrl::fromLocalFile(writeDropped(folder.filePath("drops/data.csv")));
    const QUrl bare = QUrl::fromLocalFile(writeDropped(folder.filePath("drops/README")));
    // The notebook was not shown yet and has no work folder, so nothing is copied and no notice
    // explains it.
    EXPECT_TRUE(runTask(service.copyIntoWork("nb-1", {csv})).isEmpty());
    EXPECT_EQ(service.notice("nb-1"), std::nullopt);

    service.showNotebook("nb-1", QStringLiteral("Sales"), backend.sharedClient());
    const QString work = service.workFolders().value("nb-1");
    ASSERT_FALSE(work.isEmpty());
    // The number goes before the ending, "data 2.csv", and counts files copied earlier in the same
    // call.
    EXPECT_EQ(runTask(service.copyIntoWork("nb-1", {csv, csv})), (QStringList{"data.csv", "data 2.csv"}));
    // The web address is left out without failing the rest. Numbering goes on from what the folder
    // already holds, so data.csv becomes "data 3.csv", and a name without an ending gets its
    // number at the end.
    EXPECT_EQ(runTask(service.copyIntoWork("nb-1", {QUrl("https://example.com/data.csv"), csv, bare, bare})),
              (QStringList{"data 3.csv", "README", "README 2"}));
    EXPECT_EQ(service.notice("nb-1"), "Copied to /work: data 3.csv, README, README 2");
    EXPECT_TRUE(QFileInfo::exists(work + "data 3.csv"));

    writeDropped(folder.filePath("drops/tables/inner/t.csv"));
    // A folder is copied with everything below it and appears in the result as a single name.
    EXPECT_EQ(runTask(service.copyIntoWork("nb-1", {QUrl::fromLocalFile(folder.filePath("drops/tables"))})),
              QStringList{"tables"});
    EXPECT_TRUE(QFileInfo::exists(work + "tables/inner/t.csv"));

    // The work folder and the folders above it would be copied into themselves.
    for (const QString& itself : {work, folder.filePath("visible"), folder.path()}) {
        EXPECT_TRUE(runTask(service.copyIntoWork("nb-1", {QUrl::fromLocalFile(itself)})).isEmpty()) << itself.toStdString();
        EXPECT_TRUE(service.notice("nb-1")->endsWith(" couldn't be copied into the notebook: it is the notebook's work "
                                                     "folder or holds it."));
    }
    // A source that does not exist gives an empty result and a notice naming it, not an exception.
    EXPECT_EQ(runTask(service.copyIntoWork("nb-1", {QUrl::fromLocalFile(folder.filePath("drops/missing.csv"))})),
              QStringList{});
    EXPECT_TRUE(service.notice("nb-1")->startsWith("missing.csv couldn't be copied into the notebook: "));
}

TEST_F(NotebookSessionsTest, ListingsTellTheBackendWhatDataAndWorkHold)
{
    writeDropped(sharedFolder("kept") + "/sales.csv");
    const NotebookSetup::Folder kept{QUuid::createUuid(), "kept", folder.filePath("kept"), std::nullopt};
    // The path of "gone" leads to a regular file. A share has to be a folder, so this one is
    // listed as missing although something is there.
    store.setSetup(NotebookSetup{{kept, {QUuid::createUuid(), "gone", writeDropped(folder.filePath("a-file")), std::nullopt}},
                                 {}, {}, {}});
    // The notebook is not shown, so there is no client to send with and no listing gets under way.
    service.publishFolders("nb-1");
    EXPECT_EQ(service.listingsInFlight(), 0);

    service.showNotebook("nb-1", QStringLiteral("Sales"), backend.sharedClient());
    // Showing the notebook has begun a listing of its own, which may or may not catch this file.
    // It is awaited, and a second one is published, so that the file is certain to be in the last
    // listing.
    writeDropped(service.workFolders().value("nb-1") + "made.parquet");
    ASSERT_TRUE(waitUntil([&] { return service.listingsInFlight() == 0; }));
    service.publishFolders("nb-1");
    ASSERT_TRUE(waitUntil([&] { return service.listingsInFlight() == 0; }));
    const auto listing = runs().listing("nb-1");
    ASSERT_TRUE(listing);
    EXPECT_EQ((*listing)["deviceId"], TrackedSessionsAPI::notebookDeviceId(defaults).toStdString());
    // Both missing folders and entries are given by their paths inside the notebook, with the
    // shared folders listed before /work.
    EXPECT_EQ((*listing)["missing"], nlohmann::ordered_json::array({"/data/gone"}));
    ASSERT_EQ((*listing)["entries"].size(), 2u);
    EXPECT_EQ((*listing)["entries"][0]["path"], "/data/kept/sales.csv");
    EXPECT_EQ((*listing)["entries"][1]["path"], "/work/made.parquet");

    // Only a change of the shared folders sends the shown notebooks' listings again.
    const auto sent = [&] { return backend.server().requests("POST", "/api/private/mobile/notebooks/nb-1/listing").size(); };
    // Counted before three changes to the setup, of which the package and the host must send
    // nothing; the one further request is due to the renamed folder.
    const std::size_t before = sent();
    store.addPackage("numpy");
    store.addHost("example.com");
    store.renameFolder(kept.id, "renamed");
    ASSERT_TRUE(waitUntil([&] { return service.listingsInFlight() == 0; }));
    EXPECT_EQ(sent(), before + 1);
    // The new name takes effect in the listed path, although the folder on disk is still called
    // "kept".
    EXPECT_EQ((*runs().listing("nb-1"))["entries"][0]["path"], "/data/renamed/sales.csv");
}

} // namespace
} // namespace keldra
