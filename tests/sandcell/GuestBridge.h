#pragma once

#include <sandcell/KernelChannel.h>
#include <sandcell/UnixSockets.h>

#include <QCoroTask>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include <unistd.h>

namespace sandcell::test {

// Enough for the kernel to start on a loaded machine.
inline constexpr double guestStartSeconds = 60;

// The guest's bridge program with a real kernel, run by Debian's Python outside any sandbox.
class GuestBridge {
public:
    // Where the bridge listens: on a socket of its own once its kernel is up, or, as in the
    // sandbox, on the test's listening socket handed in from the start, where connections queue
    // while the kernel starts.
    enum class Listener { own, handedIn };

    // Debian's Python, or the interpreter of a notebook environment; modules in firstModules are
    // found before any other, by the bridge and by its kernel.
    explicit GuestBridge(const QString& python = QStringLiteral("/usr/bin/python3"), Listener listener = Listener::own,
                         const QString& firstModules = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELDRA_KERNEL_SOCK"), socketPath());
        environment.insert(QStringLiteral("KELDRA_RUNTIME_VERSION"), QStringLiteral("test-runtime"));
        const QString guest = QStringLiteral(SANDCELL_GUEST_DIR);
        environment.insert(QStringLiteral("PYTHONPATH"), firstModules.isEmpty() ? guest : firstModules + u':' + guest);
        environment.remove(QStringLiteral("KELDRA_PROXY_SOCK"));
        environment.remove(QStringLiteral("KELDRA_TUNNEL_PORTS"));
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder_.path());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        const int handed = listener == Listener::handedIn ? UnixSockets::listen(socketPath(), handedBacklog) : -1;
        if (handed >= 0)
            process_.setChildProcessModifier([handed] { ::dup2(handed, handedDescriptor); });
        process_.start(python,
                       {QStringLiteral(SANDCELL_GUEST_DIR "/keldra-kernel-bridge")});
        if (handed >= 0)
            ::close(handed);
    }
    ~GuestBridge()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    GuestBridge(const GuestBridge&) = delete;
    GuestBridge& operator=(const GuestBridge&) = delete;

    QString socketPath() const { return folder_.filePath(QStringLiteral("kernel.sock")); }
    QString workFolder() const { return folder_.path(); }
    // Whether the bridge ended, with a failure, within the limit.
    bool failsWithin(std::chrono::milliseconds limit)
    {
        return process_.waitForFinished(static_cast<int>(limit.count()))
            && (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0);
    }
    // A channel to its kernel once it is up, with that interrupt grace; a lost bridge is not reported.
    QCoro::Task<std::shared_ptr<KernelChannel>> connect(std::chrono::milliseconds grace = std::chrono::milliseconds(1500)) const
    {
        auto connected = co_await KernelChannel::connect(socketPath(), guestStartSeconds, grace, [](const QString&) {});
        co_return connected.first;
    }

private:
    // The descriptor the sandbox hands the bridge its listener on.
    static constexpr int handedDescriptor = 3;
    static constexpr int handedBacklog = 16;

    QTemporaryDir folder_;
    QProcess process_;
};

} // namespace sandcell::test
