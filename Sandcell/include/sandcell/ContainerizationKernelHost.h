#pragma once

#include "sandcell/AllowlistProxy.h"
#include "sandcell/KernelHost.h"
#include "sandcell/NotebookFolders.h"
#include "sandcell/PreparedRuntime.h"
#include "sandcell/RuntimeLayout.h"
#include "sandcell/SessionLaunch.h"
#include "sandcell/SocketFolder.h"

#include <QCoroTask>
#include <QString>

#include <QtGlobal>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sandcell {

class ContainerManager;
class TunnelRelay;
struct EnvironmentMounts;

// One sandboxed machine per open notebook, each reached through a kernel channel: sessions are
// started, shared between concurrent callers, evicted to make room, idled out and stopped. Lives
// on the main thread; hold it by shared pointer. onStopped is called on the main thread, after the
// session's tear-down; onProxyDecision on the proxy's connection threads.
class ContainerizationKernelHost : public KernelHost, public std::enable_shared_from_this<ContainerizationKernelHost> {
public:
    struct Settings {
        // Most machines live at once; a start first makes room.
        qint64 maxSessions = 3;
        // A live session neither busy nor used for longer than this is stopped.
        std::chrono::seconds idleTimeout{900};
        qint64 cpus = 2;
        quint64 memoryBytes = quint64{2} << 30;
        // Recorded with each environment when it is built: what the notebook's folders may take on
        // disk while its session runs.
        quint64 quotaBytes = quint64{10} << 30;
        // Seconds to keep trying to reach a new machine's kernel bridge.
        double bootTimeout = 60.0;
    };

    class HostError : public std::exception {
    public:
        enum class Code { allBusy, environmentNeedsUpgrade, bridgeProtocol, runtimeNotReady, setupRefused };

        static HostError allBusy(qint64 liveSessions);
        static HostError environmentNeedsUpgrade(QString runtimeVersion);
        static HostError bridgeProtocol(qint64 version);
        static HostError runtimeNotReady();
        // A setup whose share names or tunnel ports cannot be given to a machine; the text says why.
        static HostError setupRefused(QString problem);

        Code code() const { return code_; }
        // The sentence users see.
        QString description() const;
        const char* what() const noexcept override { return text_.c_str(); }
        bool operator==(const HostError& other) const;

    private:
        HostError(Code code, qint64 number, QString text);

        Code code_;
        qint64 number_ = 0;
        QString payload_;
        std::string text_;
    };

    // The monotonic clock, the wall clock and a sleep on the monotonic clock.
    struct Clock {
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<std::chrono::system_clock::time_point()> wallNow;
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;

        static Clock system();
    };

    using OnProxyDecision = std::function<void(const QString& notebookId, const AllowlistProxy::Decision& decision)>;

    // How each session's egress proxy resolves names and which addresses it may reach: the system
    // resolver and unrestricted addresses where not set.
    struct ProxyLookup {
        AllowlistProxy::Resolver resolver;
        AllowlistProxy::IsUsable isUsable;
    };

    // Protocol version of the kernel bridge this host speaks.
    static constexpr qint64 bridgeProtocolVersion = 1;
    // How often the idle watch looks for sessions to stop.
    static constexpr std::chrono::seconds idleWatchPeriod{30};

    // Stores the arguments; touches no disk and starts nothing.
    ContainerizationKernelHost(Settings settings, RuntimeLayout layout, NotebookFolders folders, SocketFolder sockets,
                               CurrentRuntime currentRuntime, OnStopped onStopped, OnProxyDecision onProxyDecision,
                               SessionLaunch::Launcher launch, Clock clock = Clock::system(),
                               ProxyLookup proxyLookup = {});
    // The program's host: default settings, the user's runtime and notebook folders, the socket
    // folder under SocketFolder::defaultRoot(), and no proxy decisions reported.
    static std::shared_ptr<ContainerizationKernelHost> standard(CurrentRuntime currentRuntime, OnStopped onStopped,
                                                                SessionLaunch::Launcher launch);
    ~ContainerizationKernelHost() override;
    ContainerizationKernelHost(const ContainerizationKernelHost&) = delete;
    ContainerizationKernelHost& operator=(const ContainerizationKernelHost&) = delete;

    // Ignores SIGPIPE, readies the socket folder, removes the sockets and "knb-" container
    // folders an earlier run left, then starts the idle watch. Throws the socket folder's error.
    QCoro::Task<void> sweepAtLaunch() override;
    std::vector<QString> running() const override;
    void setBusy(const QString& notebookId, bool busy) override;
    QCoro::Task<KernelSessionInfo> session(const QString& notebookId, const KernelSessionSetup& setup) override;
    QCoro::Task<void> stop(const QString& notebookId, SessionEndReason reason) override;
    QCoro::Task<void> stopAll(SessionEndReason reason) override;
    // Waits for a start of the notebook under way, so that the reset always wins over it.
    QCoro::Task<void> resetEnvironment(const QString& notebookId) override;

private:
    // What a start has set up around the sandbox so far.
    struct Surroundings;
    struct Live {
        KernelSessionInfo info;
        // Stops the sandbox.
        std::function<QCoro::Task<void>()> stopMachine;
        // Released once the sandbox has stopped.
        std::shared_ptr<Surroundings> around;
        std::chrono::steady_clock::time_point lastUsed;
        bool busy = false;
    };
    // A start under way, which later callers for the notebook join.
    struct Start;

    Settings settings_;
    RuntimeLayout layout_;
    NotebookFolders folders_;
    SocketFolder sockets_;
    CurrentRuntime currentRuntime_;
    OnStopped onStopped_;
    OnProxyDecision onProxyDecision_;
    SessionLaunch::Launcher launch_;
    Clock clock_;
    ProxyLookup proxyLookup_;
    std::map<QString, Live> live_;
    std::map<QString, std::shared_ptr<Start>> starting_;
    std::map<QString, std::shared_ptr<ContainerManager>> managers_;
    bool idleWatchStarted_ = false;

    static QCoro::Task<void> runStart(std::shared_ptr<ContainerizationKernelHost> self, QString notebookId,
                                      KernelSessionSetup setup, std::shared_ptr<Start> start);
    static QCoro::Task<KernelSessionInfo> awaitStart(std::shared_ptr<Start> start);
    QCoro::Task<KernelSessionInfo> startSession(QString notebookId, KernelSessionSetup setup);
    QCoro::Task<KernelSessionInfo> launchInSurroundings(QString notebookId, KernelSessionSetup setup,
                                                        PreparedRuntime runtime, EnvironmentMounts environment,
                                                        std::chrono::steady_clock::time_point startInstant);
    QCoro::Task<PreparedRuntime> resolveRuntime(QString notebookId);
    std::shared_ptr<ContainerManager> containerManager(const PreparedRuntime& runtime);
    QCoro::Task<EnvironmentMounts> prepareEnvironment(QString notebookId, PreparedRuntime runtime);
    std::shared_ptr<Surroundings> surround(const QString& notebookId, const KernelSessionSetup& setup,
                                           const PreparedRuntime& runtime);
    SessionLaunch::Request launchRequest(const QString& notebookId, const KernelSessionSetup& setup,
                                         const PreparedRuntime& runtime, const EnvironmentMounts& environment,
                                         const Surroundings& around);
    // A failed start and a session that ran release in different orders.
    enum class Release { failedStart, endedSession };
    void release(const Surroundings& around, Release order) const;
    QCoro::Task<void> makeRoom();
    std::optional<QString> evictionCandidate() const;
    void startIdleWatch();
    static QCoro::Task<void> watchIdle(std::weak_ptr<ContainerizationKernelHost> host, Clock clock);
    QCoro::Task<void> sweepIdle();
    // The session's channel was lost (crash) or its disk use passed the quota (diskFull); nothing
    // when the notebook's live session is another one by now.
    QCoro::Task<void> sandboxEnded(QString notebookId, QString containerId, SessionEndReason reason);
    // Removes the session from live, tears it down and tells onStopped; nothing when it is gone.
    QCoro::Task<void> end(QString notebookId, SessionEndReason reason);
    QCoro::Task<void> tearDown(Live live);
};

} // namespace sandcell
