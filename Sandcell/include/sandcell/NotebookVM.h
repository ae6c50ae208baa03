#pragma once

#include "sandcell/AllowlistProxy.h"
#include "sandcell/KernelHost.h"
#include "sandcell/KernelChannel.h"
#include "sandcell/KernelSessionSetup.h"
#include "sandcell/NotebookFolders.h"
#include "sandcell/SocketFolder.h"

#include <QCoroTask>
#include <QString>

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sandcell {

class SandboxProcess;
class TunnelRelay;

// One notebook's sandbox, started: a bubblewrap sandbox with the notebook's folders, its egress
// proxy and tunnel relays, and the kernel channel to the bridge inside. Lives on the main thread,
// and is started there: the sandbox ends with the thread that started it.
class NotebookVM {
public:
    class StartError : public std::runtime_error {
    public:
        enum class Code { setupRefused, sandboxMissing, sandboxEnded, bridgeProtocol };
        StartError(Code code, const QString& message, qint64 protocolVersion = 0);
        Code code() const { return code_; }
        // The version the bridge announced, for bridgeProtocol.
        qint64 protocolVersion() const { return protocolVersion_; }

    private:
        Code code_;
        qint64 protocolVersion_;
    };

    // Told which sandbox lost its bridge, so that a loss reported for an earlier sandbox of the
    // notebook can be told from one of its current sandbox; called on the main thread.
    using OnLost = std::function<void(const QString& containerId, const QString& reason)>;

    struct Inputs {
        QString notebookId;
        NotebookFolders folders{QString()};
        SocketFolder sockets{QString()};
        KernelSessionSetup setup;
        // The runtime's version folder: the container folders live in its "store/containers".
        QString runtimeFolder;
        QString runtimeVersion;
        // The guest's programs: "keldra-kernel-bridge" and the "keldra" module beside it.
        QString guest;
        // The notebook's venv, or none to run the host's own Python.
        std::optional<QString> environment;
        qint64 cpus = 2;
        quint64 memoryBytes = quint64{2} << 30;
        double bootTimeout = 60;
        // The proxy's resolver and address check; the system resolver and public addresses only
        // when not set.
        AllowlistProxy::Resolver resolver;
        AllowlistProxy::IsUsable isUsable;
        AllowlistProxy::OnDecision onDecision;
        OnLost onLost;
    };

    // The guest's bridge protocol this host speaks.
    static constexpr qint64 protocolVersion = 1;
    static constexpr auto interruptGrace = std::chrono::seconds(3);
    static constexpr auto stopGrace = std::chrono::seconds(3);

    ~NotebookVM();
    NotebookVM(const NotebookVM&) = delete;
    NotebookVM& operator=(const NotebookVM&) = delete;

    // Why no sandbox can be made on this machine (bubblewrap missing, or no namespaces for this
    // user), or none when it can. Runs bubblewrap once and waits for it.
    static std::optional<QString> sandboxProblem();

    // Starts the sandbox and connects to its bridge. A failure undoes what was set up and
    // throws: StartError, the file system's FileError, or the proxy's, a relay's or the
    // channel's std::system_error (ETIMEDOUT once bootTimeout has passed).
    static QCoro::Task<std::shared_ptr<NotebookVM>> start(Inputs inputs);

    const std::shared_ptr<KernelChannel>& channel() const { return channel_; }
    const std::shared_ptr<AllowlistProxy>& proxy() const { return proxy_; }
    const std::vector<std::shared_ptr<TunnelRelay>>& tunnels() const { return tunnels_; }
    // "s" and eight hexadecimal digits, new for every start.
    const QString& sessionName() const { return sessionName_; }
    // "knb-" and the session name.
    const QString& containerId() const { return containerId_; }
    // With links resolved.
    const QString& workFolder() const { return workFolder_; }
    const QString& outFolder() const { return outFolder_; }
    // The cgroup that holds the sandbox's CPU and memory limits, none where the limits are set on
    // each process instead.
    const std::optional<QString>& limitGroup() const { return group_; }
    std::chrono::system_clock::time_point startedAt() const { return startedAt_; }
    // From the start to a ready bridge, on a monotonic clock.
    double readySeconds() const { return readySeconds_; }

    // What a kernel host hands out for this sandbox; the image digest is the runtime's.
    KernelSessionInfo sessionInfo(const QString& imageDigest) const;

    // Closes the channel, ends the sandbox and waits for it, removes its container folder and
    // stops the proxy and relays. Never fails; a second call does nothing.
    QCoro::Task<void> stop();

private:
    struct Start;
    NotebookVM() = default;
    // Everything but the sandbox process itself: its group and folder, the relays, the proxy and
    // the session's sockets.
    void releaseHostSide();

    std::shared_ptr<KernelChannel> channel_;
    std::shared_ptr<AllowlistProxy> proxy_;
    std::vector<std::shared_ptr<TunnelRelay>> tunnels_;
    std::unique_ptr<SandboxProcess> process_;
    SocketFolder sockets_{QString()};
    QString notebookId_;
    QString runtimeVersion_;
    QString sessionName_;
    QString containerId_;
    QString containerFolder_;
    std::optional<QString> group_;
    QString workFolder_;
    QString outFolder_;
    std::chrono::system_clock::time_point startedAt_;
    double readySeconds_ = 0;
    bool stopped_ = false;
};

} // namespace sandcell
