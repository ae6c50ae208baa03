/*
 * Tests the life of notebook sessions in the host: what a start prepares on disk and on sockets,
 * how calls share it, and what is left when it fails. The fixture's fake sandboxes record each
 * launch request, and most checks compare that record with the files and sockets around it. A test
 * sets the current runtime before it starts a session, since a new notebook cannot start without
 * one. Where a notebook is started twice, it is stopped in between, because a live session would
 * just be returned again.
 */
#include "KernelHostFixture.h"

#include <sandcell/FileError.h>

#include <QFileInfo>

#include <mutex>

using namespace sandcell;
using keldra::test::runTask;
using Host = ContainerizationKernelHost;
using HostError = Host::HostError;

namespace {

using KernelHostTest = test::KernelHostFixture;

bool socketExists(const QString& path)
{
    return QFileInfo::exists(path);
}

} // namespace

TEST(KernelHostSettingsTest, DefaultsAndErrorTexts)
{
    const Host::Settings settings;
    EXPECT_EQ(settings.maxSessions, 3);
    EXPECT_EQ(settings.idleTimeout, std::chrono::seconds(900));
    EXPECT_EQ(settings.cpus, 2);
    // The two sizes are 2 * 1024^3 and 10 * 1024^3 bytes, that is 2 GiB and 10 GiB.
    EXPECT_EQ(settings.memoryBytes, 2147483648u);
    EXPECT_EQ(settings.quotaBytes, 10737418240u);
    EXPECT_EQ(settings.bootTimeout, 60.0);

    const struct {
        HostError error;
        const char* text;
    } cases[] = {
        {HostError::allBusy(3), "3 notebooks are already running cells; wait for one to finish."},
        {HostError::bridgeProtocol(2), "The notebook runtime speaks bridge protocol 2; this app needs 1."},
        {HostError::runtimeNotReady(), "Python isn't set up yet."},
        {HostError::environmentNeedsUpgrade(QStringLiteral("2024.1")),
         "This notebook's Python environment was made with runtime 2024.1, which is no longer installed. Reset the "
         "environment to use the current one; files in /work are kept."},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.error.what(), c.text);
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.text));
    }
    // Errors are equal only if both their kind and their value match: allBusy(3) differs from
    // allBusy(2) and also from bridgeProtocol(3).
    EXPECT_EQ(HostError::allBusy(3), HostError::allBusy(3));
    EXPECT_FALSE(HostError::allBusy(3) == HostError::allBusy(2));
    EXPECT_FALSE(HostError::allBusy(3) == HostError::bridgeProtocol(3));
    EXPECT_FALSE(HostError::environmentNeedsUpgrade(QStringLiteral("a")) == HostError::environmentNeedsUpgrade(QStringLiteral("b")));
}

TEST_F(KernelHostTest, AStartSetsUpTheSessionsSurroundingsAndReportsIt)
{
    current = installRuntime(QStringLiteral("7"));
    // The fake launcher moves the monotonic clock by this much, which is where the readySeconds of
    // exactly 2.0 comes from.
    machines.bootTime = std::chrono::seconds(2);
    KernelSessionSetup setup;
    // A remote port past the TCP range is relayed to the last port rather than refused.
    setup.tunnels = {{5432, QStringLiteral("db.local"), 5432}, {8080, QStringLiteral("web.local"), 70000}};
    // The folder does not exist yet; the start has to create it.
    setup.pipCache = root.filePath(QStringLiteral("pip-cache"));

    const KernelSessionInfo info = start(QStringLiteral("nb1"), setup);
    ASSERT_EQ(machines.requests.size(), 1u);
    const SessionLaunch::Request& request = machines.requests[0];
    // The name is an "s" and eight more characters. The container id and the socket paths are all
    // built from it.
    EXPECT_TRUE(request.sessionName.size() == 9 && request.sessionName.startsWith(u's'));
    EXPECT_EQ(request.containerId, QStringLiteral("knb-") + request.sessionName);
    EXPECT_EQ(request.proxySocket, sockets.proxySocket(request.sessionName));
    EXPECT_EQ(request.kernelSocket, sockets.kernelSocket(request.sessionName));
    ASSERT_EQ(request.tunnelSockets.size(), 2u);
    // Tunnel sockets go by the tunnel's first port, 8080, not by the remote one, and keep the
    // order of the setup.
    EXPECT_EQ(request.tunnelSockets[1].first, 8080);
    EXPECT_EQ(request.tunnelSockets[1].second, sockets.tunnelSocket(request.sessionName, 8080));
    // Connecting shows that something listens; a socket file that merely exists would refuse.
    for (const QString& listening : {request.proxySocket, request.tunnelSockets[0].second, request.tunnelSockets[1].second})
        EXPECT_NO_THROW(::close(UnixSockets::connect(listening))) << listening.toStdString();
    EXPECT_TRUE(QFileInfo(request.containerFolder).isDir());
    EXPECT_TRUE(request.containerFolder.startsWith(current->imageStore() + QStringLiteral("/containers/")));
    EXPECT_TRUE(QFileInfo(*setup.pipCache).isDir());
    EXPECT_EQ(request.bridgeLog, folders.folder(QStringLiteral("nb1")) + QStringLiteral("bridge.log"));
    EXPECT_EQ(request.cpus, 2);
    EXPECT_EQ(request.bootTimeout, 60.0);
    EXPECT_EQ(request.environment.root, current->baseRootfs());

    EXPECT_EQ(info.notebookId, QStringLiteral("nb1"));
    EXPECT_EQ(info.imageDigest, QStringLiteral("sha256:digest-7"));
    EXPECT_EQ(info.runtimeVersion, QStringLiteral("7"));
    EXPECT_TRUE(QFileInfo(info.workFolder).isDir() && QFileInfo(info.resultsFolder).isDir());
    EXPECT_EQ(info.workFolder, request.workFolder);
    // The start time is taken from the wall clock, which the boot does not move, while
    // readySeconds is a difference on the monotonic one.
    EXPECT_EQ(info.startedAt, clock.wallNow);
    EXPECT_EQ(info.readySeconds, 2.0);
    EXPECT_EQ(host->running(), std::vector<QString>{QStringLiteral("nb1")});
}

TEST_F(KernelHostTest, EachSessionsProxyReportsItsDecisionsWithTheNotebook)
{
    // The decisions arrive on the proxy's thread, so the list is touched only under this lock.
    std::mutex lock;
    std::vector<std::pair<QString, AllowlistProxy::Decision>> decisions;
    // Replaces the host made by the fixture, as the proxy callback can only be given at
    // construction.
    makeHost({}, [&](const QString& id, const AllowlistProxy::Decision& decision) {
        const std::lock_guard guard(lock);
        decisions.emplace_back(id, decision);
    });
    current = installRuntime(QStringLiteral("1"));
    start(QStringLiteral("nb1"));
    const int client = UnixSockets::connect(machines.requests[0].proxySocket);
    // The empty setup does not allow this host, so the proxy must answer 403 and report a refusal
    // with the name it was asked for.
    UnixSockets::writeAll(client, "CONNECT elsewhere.test:443 HTTP/1.1\r\nHost: elsewhere.test:443\r\n\r\n");
    // Zeroed and read one byte short of its size, so the text is terminated however much arrives.
    char reply[64] = {};
    EXPECT_GT(::read(client, reply, sizeof reply - 1), 0);
    EXPECT_TRUE(QByteArray(reply).startsWith("HTTP/1.1 403")) << reply;
    ::close(client);
    // Reported from the proxy's own thread.
    ASSERT_TRUE(keldra::test::waitUntil([&] {
        const std::lock_guard guard(lock);
        return !decisions.empty();
    }));
    const std::lock_guard guard(lock);
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0].first, QStringLiteral("nb1"));
    // Gives null if the decision is of another kind, hence the assertion before it is used.
    const auto* refused = std::get_if<AllowlistProxy::Decision::Refused>(&decisions[0].second.value);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->host, QStringLiteral("elsewhere.test"));
}

TEST_F(KernelHostTest, ALiveSessionIsReturnedAgainAndConcurrentCallsShareOneStart)
{
    current = installRuntime(QStringLiteral("1"));
    // Both calls are made before either is awaited, so the second finds the start under way and
    // joins it. Its different setup has no effect: there is one request, and both get the same
    // channel.
    auto first = host->session(QStringLiteral("nb1"), KernelSessionSetup::empty());
    KernelSessionSetup other;
    other.allowedHosts = {QStringLiteral("example.com")};
    auto joined = host->session(QStringLiteral("nb1"), other);
    const KernelSessionInfo a = runTask(std::move(first));
    const KernelSessionInfo b = runTask(std::move(joined));
    // The same holds once the session is live: the other setup neither restarts nor changes it.
    const KernelSessionInfo again = start(QStringLiteral("nb1"), other);
    EXPECT_EQ(machines.requests.size(), 1u);
    EXPECT_EQ(a.channel, b.channel);
    EXPECT_EQ(a.channel, again.channel);
}

TEST_F(KernelHostTest, AFailedStartIsSharedUndoneAndTriedAfreshNextTime)
{
    current = installRuntime(QStringLiteral("1"));
    machines.failure = ETIMEDOUT;
    // Both callers wait on one launch and both get its exception, although only one request was
    // made.
    auto first = host->session(QStringLiteral("nb1"), KernelSessionSetup::empty());
    auto joined = host->session(QStringLiteral("nb1"), KernelSessionSetup::empty());
    EXPECT_THROW(runTask(std::move(first)), std::system_error);
    EXPECT_THROW(runTask(std::move(joined)), std::system_error);
    ASSERT_EQ(machines.requests.size(), 1u);
    const SessionLaunch::Request failed = machines.requests[0];
    // A failed start takes back what it had prepared. The end callback stays silent, since the
    // session never ran.
    EXPECT_FALSE(socketExists(failed.proxySocket));
    EXPECT_FALSE(QFileInfo::exists(failed.containerFolder));
    EXPECT_TRUE(host->running().empty());
    EXPECT_TRUE(stops.empty());

    // The failure is not remembered: the next call makes a second request and succeeds.
    machines.failure.reset();
    start(QStringLiteral("nb1"));
    EXPECT_EQ(machines.requests.size(), 2u);
}

TEST_F(KernelHostTest, ABridgeOfAnotherProtocolEndsTheStartAfterStoppingTheMachine)
{
    current = installRuntime(QStringLiteral("1"));
    // The version is known only once the machine is up, so this failure comes later than a failed
    // launch and the host has to stop the machine as well.
    machines.protocolVersion = 2;
    EXPECT_EQ(failedStart(QStringLiteral("nb1")), "The notebook runtime speaks bridge protocol 2; this app needs 1.");
    ASSERT_EQ(machines.requests.size(), 1u);
    // Exactly one stop, for the container that was launched. It is not reported as a session's
    // end.
    EXPECT_EQ(machines.stopped, std::vector<QString>{machines.requests[0].containerId});
    EXPECT_FALSE(socketExists(machines.requests[0].proxySocket));
    EXPECT_FALSE(socketExists(machines.requests[0].kernelSocket));
    EXPECT_FALSE(QFileInfo::exists(machines.requests[0].containerFolder));
    EXPECT_TRUE(host->running().empty());
    EXPECT_TRUE(stops.empty());
}

TEST_F(KernelHostTest, SetupsAMachineCannotTakeAreRefusedBeforeAnythingStarts)
{
    current = installRuntime(QStringLiteral("1"));
    // The port 70000 is refused here because it is the tunnel's first port; as a remote port it is
    // accepted and capped. Port 3128 is in range but taken by the proxy.
    const struct {
        KernelSessionSetup setup;
        const char* text;
    } cases[] = {
        {{{{QStringLiteral("../etc"), QStringLiteral("/etc")}}, {}, {}, std::nullopt},
         "The shared folder name \"../etc\" may hold only letters, digits, \"-\" and \"_\", at most 64."},
        {{{}, {}, {{70000, QStringLiteral("db"), 5432}}, std::nullopt}, "The tunnel to db has a port outside 1-65535."},
        {{{}, {}, {{3128, QStringLiteral("db"), 5432}}, std::nullopt},
         "The tunnel to db uses port 3128, which the notebook's proxy needs."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failedStart(QStringLiteral("nb1"), c.setup), c.text);
    EXPECT_TRUE(machines.requests.empty());
    // The checks run before the first write to disk, so not even the notebook's folder is there.
    EXPECT_FALSE(QFileInfo::exists(folders.folder(QStringLiteral("nb1"))));
}

TEST_F(KernelHostTest, TheRuntimeIsTheEnvironmentsOwnWhileItIsInstalled)
{
    const PreparedRuntime one = installRuntime(QStringLiteral("1"));
    const PreparedRuntime two = installRuntime(QStringLiteral("2"));
    // Each case: the runtime an earlier environment was built with (none: no environment), the
    // current runtime, whether version 1 is still installed, and the version started or the error.
    const struct {
        std::optional<PreparedRuntime> builtWith;
        std::optional<PreparedRuntime> current;
        bool oneInstalled;
        const char* outcome;
    } cases[] = {
        {std::nullopt, std::nullopt, true, "Python isn't set up yet."},
        {std::nullopt, two, true, "2"},
        {one, one, true, "1"},
        {one, two, true, "1"},
        {one, std::nullopt, true, "1"},
        {one, two, false,
         "This notebook's Python environment was made with runtime 1, which is no longer installed. Reset the "
         "environment to use the current one; files in /work are kept."},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new id for each case, so that no environment is carried over from the one before.
        const QString id = QStringLiteral("nb") + QString::number(++n);
        // Installed again on each round, because a case may have removed it from disk.
        installRuntime(QStringLiteral("1"));
        // A start followed by a stop leaves an environment built with that runtime, which the real
        // start then finds.
        if (c.builtWith) {
            current = c.builtWith;
            start(id);
            runTask(host->stop(id, SessionEndReason::restart));
        }
        // Removing the folder is what makes a version count as no longer installed. The host then
        // refuses to start and does not move the environment to version 2.
        if (!c.oneInstalled)
            QDir(one.folder).removeRecursively();
        // Set after the environment was built: in the fourth case it was made with 1 while 2 is
        // now current, and 1 must still be started. In the fifth there is no current runtime, and
        // 1 starts all the same.
        current = c.current;
        // Taken here because building the environment has already added a request of its own.
        const std::size_t before = machines.requests.size();
        const std::string outcome = failedStart(id);
        if (outcome == "started") {
            ASSERT_EQ(machines.requests.size(), before + 1) << n;
            EXPECT_EQ(machines.requests.back().runtime.manifest.runtimeVersion, QString::fromUtf8(c.outcome)) << n;
            EXPECT_EQ(machines.requests.back().runtime.folder, layout.version(QString::fromUtf8(c.outcome))) << n;
            // Stopped so that live sessions do not add up over the cases; the host allows three by
            // default.
            runTask(host->stop(id, SessionEndReason::restart));
        } else {
            EXPECT_EQ(outcome, c.outcome) << n;
        }
    }
}

TEST_F(KernelHostTest, TheEnvironmentIsBuiltOnceAsAVenvWithItsRecord)
{
    current = installRuntime(QStringLiteral("1"));
    const QString id = QStringLiteral("nb1");
    // Stands for a build that was broken off. The start must not trip over it or leave it behind.
    QDir().mkpath(folders.folder(id) + QStringLiteral("env.staging/half-built"));
    start(id);
    const std::optional<NotebookFolders::Environment> record = folders.readEnvironment(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->runtimeVersion, QStringLiteral("1"));
    EXPECT_EQ(record->quotaBytes, 10737418240u);
    // The record counts from another zero than the clock: 1700000000 - 978307200 = 721692800.
    EXPECT_EQ(record->createdAt, 1700000000.0 - 978307200.0);
    const QString venv = machines.requests[0].environment.writable;
    EXPECT_EQ(venv, folders.environment(id) + QStringLiteral("venv"));
    EXPECT_TRUE(QFileInfo(venv + QStringLiteral("/bin/python")).isExecutable());
    EXPECT_TRUE(QFile(venv + QStringLiteral("/pyvenv.cfg")).exists());
    EXPECT_FALSE(QFileInfo::exists(folders.folder(id) + QStringLiteral("env.staging")));

    // Reused as it is, whatever it holds, while its record reads.
    writeFile(venv + QStringLiteral("/installed-by-the-notebook"), "x");
    runTask(host->stop(id, SessionEndReason::restart));
    // Moves the wall clock, so a record written anew would differ from the first. That it does not
    // change shows the environment was left alone.
    clock.wallNow += std::chrono::hours(1);
    start(id);
    EXPECT_TRUE(QFileInfo::exists(venv + QStringLiteral("/installed-by-the-notebook")));
    EXPECT_EQ(folders.readEnvironment(id), record);

    // A record that does not read counts as none: the environment is made again.
    runTask(host->stop(id, SessionEndReason::restart));
    // A text where createdAt must be a number makes the whole record unreadable, even though its
    // version is fine.
    writeFile(folders.environment(id) + QStringLiteral("environment.json"), R"({"runtimeVersion":"1","createdAt":"today"})");
    start(id);
    EXPECT_FALSE(QFileInfo::exists(venv + QStringLiteral("/installed-by-the-notebook")));
    // The new record carries the time of the second build, one hour or 3600 seconds after the
    // first.
    EXPECT_EQ(folders.readEnvironment(id)->createdAt, record->createdAt + 3600);
}

TEST_F(KernelHostTest, AnEnvironmentThatCannotBeBuiltFailsTheStartAndLeavesNone)
{
    current = installRuntime(QStringLiteral("1"));
    const QString id = QStringLiteral("nb1");
    // A file where the staging folder's parent must be.
    QDir().mkpath(root.filePath(QStringLiteral("notebooks")));
    // The folder's path ends in a slash; without it the path names a plain file, and no folder can
    // be created beneath that.
    writeFile(folders.folder(id).chopped(1), "not a folder");
    EXPECT_THROW(start(id), std::filesystem::filesystem_error);
    // The environment is built before the launch, so no machine was asked for.
    EXPECT_TRUE(machines.requests.empty());
    EXPECT_FALSE(folders.readEnvironment(id));

    // An id with a space is refused with an error of its own type, distinct from the filesystem's
    // above.
    EXPECT_THROW(start(QStringLiteral("bad id")), FileError);
}
