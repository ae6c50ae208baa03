#include "KernelHostFixture.h"

#include <sandcell/FileError.h>

#include <QFileInfo>

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

using namespace sandcell;
using keldra::test::runTask;
using keldra::test::waitUntil;
using Reason = SessionEndReason;
using Stops = std::vector<std::pair<QString, Reason>>;

namespace {

class KernelHostUpkeepTest : public test::KernelHostFixture {
protected:
    void SetUp() override
    {
        KernelHostFixture::SetUp();
        current = installRuntime(QStringLiteral("1"));
    }
    // Starts the notebooks one second apart.
    void startEach(const std::vector<QString>& ids)
    {
        for (const QString& id : ids) {
            clock.now += std::chrono::seconds(1);
            start(id);
        }
    }
    // Lets the idle watch look once, at the given time after now.
    void sweepAfter(std::chrono::seconds wait)
    {
        clock.now += wait;
        ASSERT_EQ(clock.sleepers.size(), 1u);
        clock.wake();
        ASSERT_TRUE(waitUntil([&] { return clock.sleepers.size() == 1; }));
    }
    static QString id(const char* text) { return QString::fromLatin1(text); }
};

// The names removed from a folder, in the order the kernel saw them go.
class Removals {
public:
    explicit Removals(const QString& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_DELETE), 0);
    }
    ~Removals() { ::close(fd_); }
    Removals(const Removals&) = delete;
    Removals& operator=(const Removals&) = delete;

    // Joined by spaces, to read well in a failure.
    std::string names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names.join(u' ').toStdString();
    }

private:
    int fd_;
};

std::string fileName(const QString& path)
{
    return QFileInfo(path).fileName().toStdString();
}

} // namespace

TEST_F(KernelHostUpkeepTest, AFullHostEvictsTheLeastRecentlyUsedIdleSession)
{
    // Three sessions a, b, c started in that order, then marked; a fourth start follows.
    const struct {
        std::vector<std::pair<const char*, bool>> marks;
        const char* evicted;
    } cases[] = {
        {{}, "a"},
        {{{"a", true}}, "b"},
        {{{"a", false}}, "b"},
        {{{"a", true}, {"b", true}}, "c"},
        {{{"b", true}, {"b", false}}, "a"},
    };
    for (const auto& c : cases) {
        stops.clear();
        startEach({id("a"), id("b"), id("c")});
        for (const auto& [notebook, busy] : c.marks) {
            clock.now += std::chrono::seconds(1);
            host->setBusy(id(notebook), busy);
        }
        start(id("d"));
        EXPECT_EQ(stops, (Stops{{id(c.evicted), Reason::evicted}})) << c.evicted;
        runTask(host->stopAll(Reason::quit));
    }
}

TEST_F(KernelHostUpkeepTest, AFullHostOfBusySessionsRefusesAStart)
{
    startEach({id("a"), id("b"), id("c")});
    for (const char* notebook : {"a", "b", "c"})
        host->setBusy(id(notebook), true);
    host->setBusy(id("unknown"), false);
    EXPECT_EQ(failedStart(id("d")), "3 notebooks are already running cells; wait for one to finish.");
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(host->running().size(), 3u);

    makeHost({0, std::chrono::seconds(900), 2, 1, 1, 1});
    EXPECT_EQ(failedStart(id("e")), "0 notebooks are already running cells; wait for one to finish.");
}

TEST_F(KernelHostUpkeepTest, TheIdleWatchStopsSessionsUnusedForLongerThanTheTimeout)
{
    // Last used one, two and three seconds after the fixture's start.
    startEach({id("idle"), id("busy"), id("used")});
    host->setBusy(id("busy"), true);
    sweepAfter(std::chrono::seconds(898));
    EXPECT_TRUE(stops.empty()) << "unused for exactly the timeout";
    start(id("used"));
    sweepAfter(std::chrono::seconds(1));
    EXPECT_EQ(stops, (Stops{{id("idle"), Reason::idle}}));
    sweepAfter(std::chrono::hours(10));
    EXPECT_EQ(stops, (Stops{{id("idle"), Reason::idle}, {id("used"), Reason::idle}}));
    EXPECT_EQ(host->running(), std::vector<QString>{id("busy")});
}

TEST_F(KernelHostUpkeepTest, StoppingTearsTheSessionDownThenTellsOnce)
{
    KernelSessionSetup setup;
    setup.tunnels = {{5432, QStringLiteral("db.local"), 5432}};
    start(id("a"), setup);
    const SessionLaunch::Request request = machines.requests.back();
    EXPECT_TRUE(QFileInfo::exists(request.kernelSocket));

    runTask(host->stop(id("unknown"), Reason::restart));
    runTask(host->stop(id("a"), Reason::restart));
    runTask(host->stop(id("a"), Reason::restart));
    EXPECT_EQ(stops, (Stops{{id("a"), Reason::restart}}));
    EXPECT_EQ(machines.stopped, std::vector<QString>{request.containerId});
    for (const QString& path : {request.proxySocket, request.kernelSocket, request.tunnelSockets[0].second, request.containerFolder})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(host->running().empty());

    stops.clear();
    startEach({id("a"), id("b"), id("c")});
    runTask(host->stopAll(Reason::quit));
    EXPECT_EQ(stops, (Stops{{id("a"), Reason::quit}, {id("b"), Reason::quit}, {id("c"), Reason::quit}}));
    EXPECT_EQ(machines.stopped.size(), 4u);
}

// A session that ran closes its egress before its tunnels; a start that failed undoes its tunnels
// first, the reverse of their making.
TEST_F(KernelHostUpkeepTest, StoppingClosesTheProxyBeforeTheTunnelsAndAFailedStartAfter)
{
    KernelSessionSetup setup;
    setup.tunnels = {{5432, QStringLiteral("db.local"), 5432}, {8080, QStringLiteral("web.local"), 80}};
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "stopped session" : "failed start");
        machines.failure.reset();
        if (!started)
            machines.failure = ECONNREFUSED;
        const Removals removals(sockets.path);
        if (started) {
            start(id("a"), setup);
            ASSERT_EQ(removals.names(), "");
            runTask(host->stop(id("a"), Reason::restart));
        } else {
            EXPECT_NE(failedStart(id("a"), setup), "started");
        }
        const SessionLaunch::Request request = machines.requests.back();
        const std::string proxy = fileName(request.proxySocket);
        const std::string first = fileName(request.tunnelSockets.at(0).second);
        const std::string second = fileName(request.tunnelSockets.at(1).second);
        if (started)
            EXPECT_EQ(removals.names(), proxy + ' ' + first + ' ' + second + ' ' + fileName(request.kernelSocket));
        else
            EXPECT_EQ(removals.names(), first + ' ' + second + ' ' + proxy);
    }
}

TEST_F(KernelHostUpkeepTest, ALostKernelEndsOnlyItsOwnSession)
{
    start(id("a"));
    machines.crash(machines.requests.back().containerId);
    ASSERT_TRUE(waitUntil([&] { return !stops.empty(); }));
    EXPECT_EQ(stops, (Stops{{id("a"), Reason::crash}}));

    // A loss reported by an earlier machine of the notebook leaves the newer one running.
    start(id("a"));
    machines.requests.front().onLost(QStringLiteral("gone"));
    EXPECT_FALSE(waitUntil([&] { return stops.size() > 1; }, std::chrono::milliseconds(100)));
    EXPECT_EQ(host->running(), std::vector<QString>{id("a")});
}

TEST_F(KernelHostUpkeepTest, ResettingStopsTheSessionAndRemovesOnlyTheEnvironment)
{
    start(id("a"));
    const QString work = folders.work(id("a"));
    writeFile(work + QStringLiteral("data.csv"), "x");
    // The venv is the guest's to write: a link planted there goes, not what it names.
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("keep")), "x");
    QFile::link(outside.path(), machines.requests.back().environment.writable + QStringLiteral("/planted"));
    runTask(host->resetEnvironment(id("a")));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep"))));
    EXPECT_EQ(stops, (Stops{{id("a"), Reason::reset}}));
    EXPECT_FALSE(QFileInfo::exists(folders.environment(id("a"))));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("data.csv")));

    // Without a session or an environment there is nothing to do.
    runTask(host->resetEnvironment(id("a")));
    EXPECT_EQ(stops.size(), 1u);
    EXPECT_THROW(runTask(host->resetEnvironment(id("not/valid"))), FileError);

    // A reset that arrives while a start is under way waits for it, then wins.
    auto starting = host->session(id("b"), KernelSessionSetup::empty());
    runTask(host->resetEnvironment(id("b")));
    runTask(std::move(starting));
    EXPECT_EQ(stops.back(), (std::pair{id("b"), Reason::reset}));
    EXPECT_FALSE(QFileInfo::exists(folders.environment(id("b"))));
    EXPECT_TRUE(host->running().empty());
}

TEST_F(KernelHostUpkeepTest, TheLaunchSweepRemovesWhatAnEarlierRunLeft)
{
    installRuntime(QStringLiteral("2"));
    const QString containers = layout.version(QStringLiteral("1")) + QStringLiteral("/store/containers/");
    QDir().mkpath(containers + QStringLiteral("knb-s0000000a/rootfs"));
    QDir().mkpath(containers + QStringLiteral("other"));
    const QString leftover = sockets.kernelSocket(QStringLiteral("s0000000b"));
    ::close(UnixSockets::listen(leftover, 1));

    runTask(host->sweepAtLaunch());
    EXPECT_FALSE(QFileInfo::exists(containers + QStringLiteral("knb-s0000000a")));
    EXPECT_TRUE(QFileInfo::exists(containers + QStringLiteral("other")));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(clock.sleepers.size(), 1u) << "one idle watch";

    // A socket folder that is not a folder of this user stops the sweep there.
    QTemporaryDir other;
    const SocketFolder planted(other.path());
    writeFile(planted.path, "not a folder");
    QDir().mkpath(containers + QStringLiteral("knb-s0000000c"));
    auto refusing = std::make_shared<ContainerizationKernelHost>(
        ContainerizationKernelHost::Settings(), layout, folders, planted, [this] { return currentRuntime(); },
        [](QString, SessionEndReason) {}, nullptr, machines.launcher(), clock.clock());
    EXPECT_THROW(runTask(refusing->sweepAtLaunch()), FileError);
    EXPECT_TRUE(QFileInfo::exists(containers + QStringLiteral("knb-s0000000c")));
    EXPECT_EQ(clock.sleepers.size(), 1u);
}
