/*
 * Checks how SandcellService turns the state of the runtime, its sessions and its run loops into
 * what the rest of the program sees. The fixture gives the service a runtime whose factories hand
 * out shared doubles and count how often they are asked. Tests then either launch the service and
 * drive it through the provisioner and host doubles, or set its state directly and read it back.
 * Much of the work is finished in the event loop, so a test has to process events before it looks
 * at signals or state. Sleeps are manual, which makes the shutdown limit exact.
 */
#include "notebooks/SandcellService.h"

#include "SandcellDouble.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace keldra::test;
using Provisioner = sandcell::RuntimeProvisioner;
using Kind = NotebookPythonState::Kind;

// The runtime's lambdas capture this fixture, so its fields can be changed after setRuntime and
// still take effect when the service calls a factory.
class SandcellServiceTest : public ::testing::Test {
protected:
    SandcellRuntime doubles(std::optional<QString> manifest = QStringLiteral("/manifest.json"))
    {
        SandcellRuntime runtime;
        runtime.manifestPath = [manifest] { return manifest; };
        runtime.makeProvisioner = [this](const QString& path) {
                // Counted before the throw, so an attempt that fails on the manifest counts too.
                ++provisionersMade;
                if (manifestError)
                    throw SandcellDoubleError(*manifestError);
                manifestRead = path;
                return provisioner;
            };
        runtime.makeHost = [this](sandcell::KernelHost::CurrentRuntime current, sandcell::KernelHost::OnStopped stopped) {
                ++hostsMade;
                // Keeps the service's own callbacks in the double. Tests can then ask for the
                // current runtime the way a host would, and the double can report a stopped
                // session.
                host->currentRuntime = std::move(current);
                host->onStopped = std::move(stopped);
                return host;
            };
        runtime.makeRunLoop = [](sandcell::NotebookRunLoop::Parameters) { return std::make_shared<DoubleRunLoop>(); };
        runtime.setupPackages = [](std::shared_ptr<sandcell::KernelChannel>, std::vector<QString>, bool)
            -> QCoro::Task<std::optional<sandcell::SetupPackages::Report>> { co_return std::nullopt; };
        // Time passes only when a test advances it. The stop token is not passed on to the
        // sleeper.
        runtime.sleep = [this](std::chrono::milliseconds duration, std::stop_token) { return sleep.sleeper()(duration); };
        return runtime;
    }

    void launchWithDoubles()
    {
        service.setRuntime(doubles());
        service.launch();
        // Launch goes on in the event loop; two passes give work posted by one step a chance to
        // run before the test looks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Asks through the callback that makeHost stored, so it needs a launch that got as far as
    // making the host.
    std::optional<sandcell::PreparedRuntime> currentRuntime()
    {
        return runTask(host->currentRuntime());
    }

    SandcellService service;
    std::shared_ptr<DoubleProvisioner> provisioner = std::make_shared<DoubleProvisioner>();
    std::shared_ptr<DoubleHost> host = std::make_shared<DoubleHost>();
    ManualSleep sleep;
    std::optional<QString> manifestError;
    QString manifestRead;
    int provisionersMade = 0;
    int hostsMade = 0;
};

// The first launch settles the matter: a runtime with a manifest set afterwards, and a second
// launch, still make no provisioner. With no host made either, shutdown must finish without
// stopping any machine.
TEST_F(SandcellServiceTest, WithoutARuntimeNothingCanRunPython)
{
    service.setRuntime(doubles(std::nullopt));
    service.launch();
    service.setRuntime(doubles());
    service.launch();
    EXPECT_EQ(provisionersMade, 0);
    EXPECT_FALSE(service.hasProvisioner());
    EXPECT_EQ(service.setup(), Provisioner::State(Provisioner::Unsupported{"This build has no notebook runtime."}));
    EXPECT_EQ(service.chatPythonStatus(),
              (LocalPythonStatus{false, "python_unsupported", "Python can't run on this computer: This build has no notebook runtime."}));
    EXPECT_EQ(service.pythonState("nb").kind, Kind::unsupported);
    EXPECT_FALSE(service.hasActiveWork());
    runTask(service.shutdown(std::chrono::seconds(5)));
    EXPECT_TRUE(host->stopAllReasons.empty());
}

TEST_F(SandcellServiceTest, AManifestThatDoesNotFitMakesPythonUnsupported)
{
    // Set before launch, because makeProvisioner reads it when the service calls it. The text of
    // the exception becomes the reason shown, and no host is made after it.
    manifestError = QStringLiteral("The runtime manifest is for another build.");
    launchWithDoubles();
    EXPECT_EQ(service.setup(), Provisioner::State(Provisioner::Unsupported{*manifestError}));
    EXPECT_EQ(hostsMade, 0);
}

TEST_F(SandcellServiceTest, LaunchFollowsTheProvisionerOnce)
{
    // A sweep that fails must not hold up the launch: the provisioner's state still arrives below,
    // and the sweep is not tried again by the second launch.
    host->sweepFails = true;
    launchWithDoubles();
    service.launch();
    QCoreApplication::processEvents();
    EXPECT_EQ(provisionersMade, 1);
    EXPECT_EQ(hostsMade, 1);
    EXPECT_EQ(host->sweeps, 1);
    EXPECT_EQ(manifestRead, "/manifest.json");
    EXPECT_EQ(service.setup(), Provisioner::State(Provisioner::NeedsSetup{1000}));

    // A failed setup's fallback boots nothing; a ready runtime does.
    const sandcell::PreparedRuntime old{{}, "/old"};
    provisioner->report(Provisioner::Failed{"disk full", old});
    EXPECT_EQ(currentRuntime(), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.pythonState("nb"), (NotebookPythonState{Kind::setupFailed, 0, {}, 0, 0, "disk full", {}}));

    // Ready starts the sessions of notebooks being built that have no loop yet.
    service.setBuilding({"a", "b"});
    service.addLoop("a", {std::make_shared<DoubleRunLoop>(), std::make_shared<std::stop_source>()});
    QSignalSpy started(&service, &SandcellService::sessionStartRequested);
    QSignalSpy setupChanged(&service, &SandcellService::setupChanged);
    provisioner->report(Provisioner::Ready{old});
    provisioner->report(Provisioner::Ready{old});
    QCoreApplication::processEvents();
    // Both Ready reports ask for b, which still has no loop when the second one comes. The second
    // state equals the first, so setupChanged is sent only once. a has a loop and is passed over.
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0][0].toString(), "b");
    EXPECT_EQ(setupChanged.size(), 1);
    EXPECT_EQ(currentRuntime(), old);
}

TEST_F(SandcellServiceTest, ChatStatusAndNotebookStateFollowSetupAndSessions)
{
    const struct {
        Provisioner::State setup;
        LocalPythonStatus chat;
        Kind notebook;
    } cases[] = {
        {Provisioner::NeedsSetup{5}, {false, "python_not_set_up", "Set up Python in Settings \u203A Setup to run Python in chat."}, Kind::needsSetup},
        {Provisioner::Working{Provisioner::Phase::verifying, 1, 2},
         {false, "python_setting_up", "Python is still being set up on this computer. Try again when it is done."}, Kind::settingUp},
        {Provisioner::Failed{"no space", std::nullopt},
         {false, "python_setup_failed", "Python setup stopped (no space). Retry it in Settings \u203A Setup."}, Kind::setupFailed},
        {Provisioner::Unsupported{"old CPU"}, {false, "python_unsupported", "Python can't run on this computer: old CPU"}, Kind::unsupported},
        {Provisioner::Ready{}, {true, std::nullopt, std::nullopt}, Kind::starting},
    };
    // The notebook has no session, error or package list of its own here, so its kind comes from
    // the setup state alone. Ready without a session reads as starting.
    for (const auto& c : cases) {
        service.setSetup(c.setup);
        EXPECT_EQ(service.chatPythonStatus(), c.chat);
        EXPECT_EQ(service.pythonState("never-opened").kind, c.notebook);
    }
    service.setSetup(Provisioner::Working{Provisioner::Phase::downloading, 10, 20});
    EXPECT_EQ(service.pythonState("x"), (NotebookPythonState{Kind::settingUp, 0, Provisioner::Phase::downloading, 10, 20, {}, {}}));
    service.setSetup(Provisioner::Ready{});

    QSignalSpy active(&service, &SandcellService::hasActiveWorkChanged);
    // The sets overlap to show which state wins: a is starting but has an error, so it reads as
    // failed; b is starting and has packages listed, so it reads as installing. c is only starting
    // and d only running.
    service.setStarting({"a", "b", "c"});
    service.setRunningNotebooks({"d"});
    service.setInstalling({{"b", {"numpy"}}});
    service.setSessionErrors({{"a", "It didn't boot."}});
    EXPECT_EQ(service.pythonState("a"), (NotebookPythonState{Kind::sessionFailed, 0, {}, 0, 0, "It didn't boot.", {}}));
    EXPECT_EQ(service.pythonState("b"), (NotebookPythonState{Kind::installing, 0, {}, 0, 0, {}, {"numpy"}}));
    EXPECT_EQ(service.pythonState("c").kind, Kind::starting);
    EXPECT_EQ(service.pythonState("d").kind, Kind::running);
    // Two setters put notebooks to work, yet the signal is sent once, since it tells of a change
    // between idle and active and not of each notebook.
    EXPECT_EQ(active.size(), 1);
    // d is still running, so the work stays active until the running set is emptied too. b is
    // still listed as installing at that point, which shows that this list does not count as work
    // by itself.
    service.setStarting({});
    EXPECT_TRUE(service.hasActiveWork());
    service.setRunningNotebooks({});
    EXPECT_FALSE(service.hasActiveWork());
    EXPECT_EQ(active.size(), 2);
}

TEST_F(SandcellServiceTest, SetupStartsOpenNotebooksOrLogsTheFailure)
{
    // Before launch there is no provisioner, and the call has to return without doing anything.
    runTask(service.runSetup());
    launchWithDoubles();
    host->sessionFailure = QStringLiteral("No room.");
    service.setOpenNotebook("nb", {});
    QSignalSpy started(&service, &SandcellService::sessionStartRequested);

    provisioner->setupFailure = QStringLiteral("The download was cut off.");
    // A failed setup must leave its reason in the state and start no session, even though a
    // notebook is open.
    runTask(service.runSetup());
    QCoreApplication::processEvents();
    EXPECT_EQ(started.size(), 0);
    EXPECT_EQ(service.setup(), Provisioner::State(Provisioner::Failed{"The download was cut off.", std::nullopt}));

    provisioner->setupFailure.reset();
    // The same provisioner is tried again after the failure. No events are processed before the
    // check, so the start request has to be out by the time runSetup's task ends.
    runTask(service.runSetup());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toString(), "nb");
}

// Follows one loop that ends when asked and one that hangs. Machines may be stopped only after the
// loops have ended or the limit has passed.
TEST_F(SandcellServiceTest, ShutdownWaitsForLoopsUpToTheLimitThenStopsEveryMachine)
{
    launchWithDoubles();
    // Only hung gets a session in the host; quick has a loop and a running mark but no machine.
    // The last check depends on this difference.
    runTask(host->session("hung", {}));
    service.setRunningNotebooks({"hung", "quick"});
    const auto hung = std::make_shared<DoubleRunLoop>();
    hung->endHangs = true;
    const auto quick = std::make_shared<DoubleRunLoop>();
    const SandcellService::LoopEntry entries[] = {{hung, std::make_shared<std::stop_source>()},
                                                  {quick, std::make_shared<std::stop_source>()}};
    service.addLoop("hung", entries[0]);
    service.addLoop("quick", entries[1]);
    service.setOpenNotebook("hung", {});

    bool done = false;
    // Named: a coroutine lambda's captures live in the lambda, which must outlive its suspensions.
    const auto shutdownWork = [&]() -> QCoro::Task<void> {
        co_await service.shutdown(std::chrono::seconds(5));
        done = true;
    };
    auto shutdown = shutdownWork();
    // Once quick has been asked to end, shutdown is waiting for hung and the clock can be moved.
    waitUntil([&] { return !quick->endReasons.empty(); });
    // The limit is 5000 ms. At 4999 nothing may have been stopped yet; the one millisecond after
    // it reaches the limit and lets shutdown go on.
    sleep.advance(std::chrono::milliseconds(4999));
    EXPECT_FALSE(done);
    EXPECT_TRUE(host->stopAllReasons.empty());
    sleep.advance(std::chrono::milliseconds(1));
    waitUntil([&] { return done; });

    // Both loops are asked to end, but only the hanging one is cut off. The stop sources of both
    // are triggered either way.
    EXPECT_EQ(hung->endReasons, std::vector<QString>{"quit"});
    EXPECT_TRUE(hung->endAborted);
    EXPECT_FALSE(quick->endAborted);
    EXPECT_TRUE(entries[0].task->stop_requested() && entries[1].task->stop_requested());
    EXPECT_EQ(host->stopAllReasons, std::vector{sandcell::SessionEndReason::quit});
    EXPECT_FALSE(service.hasOpenNotebooks());
    EXPECT_TRUE(service.openNotebooks().isEmpty());
    QCoreApplication::processEvents();
    // Stopping the machines takes hung off the running set. quick had no session in the host, so
    // nothing reports its end and its mark stays.
    EXPECT_EQ(service.runningNotebooks(), QSet<QString>{"quick"});
}

} // namespace
} // namespace keldra
