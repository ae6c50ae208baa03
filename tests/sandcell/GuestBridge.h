#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace sandcell::test {

// The guest's bridge program with a real kernel, run by Debian's Python outside any sandbox.
class GuestBridge {
public:
    // Debian's Python, or the interpreter of a notebook environment.
    explicit GuestBridge(const QString& python = QStringLiteral("/usr/bin/python3"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELDRA_KERNEL_SOCK"), socketPath());
        environment.insert(QStringLiteral("KELDRA_RUNTIME_VERSION"), QStringLiteral("test-runtime"));
        environment.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(SANDCELL_GUEST_DIR));
        environment.remove(QStringLiteral("KELDRA_PROXY_SOCK"));
        environment.remove(QStringLiteral("KELDRA_TUNNEL_PORTS"));
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder_.path());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(python,
                       {QStringLiteral(SANDCELL_GUEST_DIR "/keldra-kernel-bridge")});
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

private:
    QTemporaryDir folder_;
    QProcess process_;
};

// Enough for the kernel to start on a loaded machine.
inline constexpr double guestStartSeconds = 60;

} // namespace sandcell::test
