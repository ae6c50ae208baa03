/*
 * Runs a real kernel host with its time and its sandboxes replaced. The host gets its clock,
 * launcher and current runtime as callbacks into the fixture, so a test steers it by changing
 * plain members. A launch gives back a real channel over a local socket whose far end the fake
 * keeps, which lets a test cut the connection. The callbacks point into the fixture's members, so
 * these must outlive their use by the host.
 */
#pragma once

#include "TestRuntime.h"
#include "support/RunTask.h"

#include <sandcell/ContainerizationKernelHost.h>
#include <sandcell/KernelBridgeClient.h>
#include <sandcell/KernelChannel.h>
#include <sandcell/UnixSockets.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace sandcell::test {

// A monotonic clock the test moves, and sleeps that end when the test says.
struct FakeHostClock {
    // Stands still unless a test or a launch moves it, so measured times come out exact.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    std::chrono::system_clock::time_point wallNow{std::chrono::seconds(1700000000)};
    std::vector<std::coroutine_handle<>> sleepers;

    // Never ready, so each sleep suspends and leaves its handle in the list. The length of the
    // sleep is ignored; wake() is what ends it.
    struct Sleep {
        std::vector<std::coroutine_handle<>>* sleepers;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> sleeping) const { sleepers->push_back(sleeping); }
        void await_resume() const {}
    };

    ContainerizationKernelHost::Clock clock()
    {
        // The closures hold this object's address, so it must stay in place while a host uses
        // them.
        return {[this] { return now; }, [this] { return wallNow; }, [this](std::chrono::milliseconds) { return sleep(); }};
    }
    QCoro::Task<void> sleep()
    {
        co_await Sleep{&sleepers};
    }
    // Ends every sleep under way, on the event loop.
    void wake()
    {
        // The list is emptied first, so a sleep begun by a resumed coroutine waits for the next
        // wake(). The resumes are queued and run later on the event loop, not inside this call.
        for (const std::coroutine_handle<> sleeping : std::exchange(sleepers, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [sleeping] { sleeping.resume(); }, Qt::QueuedConnection);
    }
};

// Sandboxes that are only a kernel channel to a socket the test holds the other end of.
class FakeMachines {
public:
    // Includes launches that then fail, as a request is noted before anything else happens.
    std::vector<SessionLaunch::Request> requests;
    std::vector<QString> stopped;
    qint64 protocolVersion = 1;
    // An errno value; while it is set, launches throw it as a system_error.
    std::optional<int> failure;
    std::chrono::seconds bootTime{0};
    FakeHostClock* clock = nullptr;

    ~FakeMachines()
    {
        for (const auto& [id, fds] : peers_) {
            ::close(fds.first);
            if (fds.second >= 0)
                ::close(fds.second);
        }
    }

    SessionLaunch::Launcher launcher()
    {
        return [this](SessionLaunch::Request request) { return launch(std::move(request)); };
    }
    QCoro::Task<SessionLaunch::Machine> launch(SessionLaunch::Request request)
    {
        requests.push_back(request);
        // The boot time passes before a failure is thrown, so failed launches take time too.
        if (clock)
            clock->now += bootTime;
        if (failure)
            throw std::system_error(*failure, std::generic_category());
        co_return machine(request);
    }
    // The guest hangs up: the channel is lost.
    void crash(const QString& containerId)
    {
        // A reference into the map, so that the -1 is stored there and the destructor does not
        // close the same number twice. An unknown id throws from at().
        int& peer = peers_.at(containerId).second;
        ::close(peer);
        peer = -1;
    }

private:
    // Listening and accepted descriptors by container id.
    std::map<QString, std::pair<int, int>> peers_;

    SessionLaunch::Machine machine(const SessionLaunch::Request& request)
    {
        // The order matters because all of it runs on one thread: listen, let the client connect
        // into the queue, then accept. An earlier accept would block with nobody left to connect.
        const int listening = UnixSockets::listen(request.kernelSocket, 1);
        auto client = std::make_unique<KernelBridgeClient>(request.kernelSocket);
        peers_[request.containerId] = {listening, ::accept(listening, nullptr, nullptr)};
        auto channel = std::make_shared<KernelChannel>(std::move(client), std::chrono::milliseconds(100));
        channel->start(request.onLost);
        const QString id = request.containerId;
        return {channel, protocolVersion, [this, id] { return stop(id); }};
    }
    // Only notes the id; the descriptors stay open until the destructor. The id is taken by value,
    // as a coroutine's parameters should not depend on the caller's.
    QCoro::Task<void> stop(QString containerId)
    {
        stopped.push_back(containerId);
        co_return;
    }
};

// A host over temporary folders with a fake clock and fake sandboxes; runtimes are installed on
// request and the current one is what the test sets.
class KernelHostFixture : public ::testing::Test {
protected:
    // The paths below are derived from this folder, so it has to be declared before them; it is
    // also removed after them.
    QTemporaryDir root;
    RuntimeLayout layout{root.filePath(QStringLiteral("runtime"))};
    NotebookFolders folders{root.filePath(QStringLiteral("notebooks"))};
    SocketFolder sockets{root.filePath(QStringLiteral("s"))};
    FakeHostClock clock;
    FakeMachines machines;
    // Empty means that no runtime is set up.
    std::optional<PreparedRuntime> current;
    std::vector<std::pair<QString, SessionEndReason>> stops;
    // Declared last, so the fixture lets go of the host before the members its callbacks use.
    std::shared_ptr<ContainerizationKernelHost> host;

    void SetUp() override
    {
        QDir().mkpath(root.filePath(QStringLiteral("s")));
        machines.clock = &clock;
        makeHost({});
        keldra::test::runTask(host->sweepAtLaunch());
    }

    // A test may call this again to replace the host with one that has other settings or a proxy
    // callback.
    void makeHost(ContainerizationKernelHost::Settings settings,
                  ContainerizationKernelHost::OnProxyDecision onProxyDecision = nullptr)
    {
        host = std::make_shared<ContainerizationKernelHost>(
            settings, layout, folders, sockets, [this] { return currentRuntime(); },
            [this](QString id, SessionEndReason reason) { stops.emplace_back(id, reason); },
            std::move(onProxyDecision), machines.launcher(), clock.clock());
    }
    QCoro::Task<std::optional<PreparedRuntime>> currentRuntime()
    {
        // Read when the host asks, so a test can change it between starts.
        std::optional<PreparedRuntime> answer = current;
        co_return answer;
    }

    PreparedRuntime installRuntime(const QString& version) { return installTestRuntime(layout, version); }
    // ASSERT_TRUE needs a function that returns void. On a failure it leaves only this helper, not
    // the test.
    static void writeFile(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(writeTestFile(path, bytes)); }

    KernelSessionInfo start(const QString& id, const KernelSessionSetup& setup = KernelSessionSetup::empty())
    {
        return keldra::test::runTask(host->session(id, setup));
    }
    // The error text of a start that fails.
    std::string failedStart(const QString& id, const KernelSessionSetup& setup = KernelSessionSetup::empty())
    {
        // A start that succeeds gives "started", so one string comparison covers both outcomes.
        try {
            start(id, setup);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "started";
    }
};

} // namespace sandcell::test
