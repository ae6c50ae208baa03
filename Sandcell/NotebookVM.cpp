/*
 * Runs a notebook's Python in a bubblewrap sandbox and connects a channel to it over a Unix
 * socket. launch() builds a Sandbox, whose constructor prepares the log, folders, cgroup, socket
 * and process in that order, and then waits for the connection. The stop callback of the returned
 * Machine shares ownership of the Sandbox, which keeps it alive after launch() returns. If
 * connecting fails, the sandbox is stopped before the error goes on to the caller.
 */
#include "sandcell/NotebookVM.h"

#include "Descriptor.h"
#include "DiskWatch.h"
#include "FileLogWriter.h"
#include "SandboxCommand.h"
#include "SandboxLimits.h"
#include "SandboxProcess.h"
#include "SeccompFilter.h"
#include "sandcell/CancelledError.h"
#include "sandcell/SandboxConfiguration.h"
#include "sandcell/UnixSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <memory>
#include <stop_token>

#include <fcntl.h>

namespace sandcell {

namespace {

constexpr int kernelSocketBacklog = 8;

// Emptied at every start, so it shows the output of the last one, a failed one too.
Descriptor openBridgeLog(const QString& path)
{
    // O_NOFOLLOW makes the open fail when the log's name is a symbolic link, so O_TRUNC cannot
    // empty the file such a link points to.
    Descriptor file(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen())
        throw UnixSockets::posixError(errno, EIO);
    return file;
}

QString sandboxProgram()
{
    const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    if (bwrap.isEmpty())
        throw NotebookVM::StartError(NotebookVM::StartError::Code::sandboxMissing,
                                     QStringLiteral("Notebooks need bubblewrap (bwrap) to run Python in a sandbox."));
    return bwrap;
}

SandboxConfiguration sandboxConfiguration(const SessionLaunch::Request& request)
{
    SandboxConfiguration::Paths paths{request.workFolder, request.resultsFolder, request.proxySocket,
                                      request.kernelSocket, {}};
    for (const auto& tunnel : request.tunnelSockets)
        paths.tunnelSockets.push_back(tunnel.second);
    return SandboxConfiguration::make(request.setup, request.runtime.manifest.runtimeVersion, paths, request.cpus,
                                      request.memoryBytes);
}

// The venv is the guest's /usr/local: the guest's programs need their mount point in it.
std::optional<QString> guestEnvironment(const SessionLaunch::Request& request)
{
    const QString venv = request.environment.writable;
    if (venv.isEmpty())
        return std::nullopt;
    // guestPrograms is a path inside the guest. Cutting "/usr/local" off its front gives the place
    // within the venv, so "/usr/local/x" would become the venv's "/x".
    if (!QDir().mkpath(venv + SandboxCommand::guestPrograms.mid(QStringLiteral("/usr/local").size())))
        throw UnixSockets::posixError(EACCES, EACCES);
    return venv;
}

// Every host folder the guest can write to but the shared pip cache.
std::unique_ptr<DiskWatch> watchDisk(const SessionLaunch::Request& request)
{
    // No limit or no callback means no watch. The null pointer is a normal state that stop()
    // accepts.
    if (request.diskBytes == 0 || !request.onDiskFull)
        return nullptr;
    QStringList folders{request.workFolder, request.resultsFolder, request.containerFolder};
    if (!request.environment.writable.isEmpty())
        folders.append(request.environment.writable);
    return std::make_unique<DiskWatch>(folders, request.diskBytes, request.onDiskFull);
}

// One started sandbox process, the cgroup that holds it and the watch on its disk use.
class Sandbox {
public:
    // Copies of a stop_source share one state. The process callback holds a copy and
    // connectBridge() a token, so a stop requested by the former ends the latter's wait.
    std::stop_source ended;

    explicit Sandbox(const SessionLaunch::Request& request) { start(request); }

    QCoro::Task<void> stop()
    {
        // The order matters: the watch goes first so that it is gone while the process winds down,
        // and the cgroup goes last because the kernel refuses to remove one that still holds
        // processes.
        disk_.reset();
        if (process_)
            co_await process_->stop(NotebookVM::stopGrace);
        process_.reset();
        // The exchange empties group_ before the removal, so a second stop() finds nothing left to
        // remove.
        if (group_)
            SandboxLimits::removeGroup(*std::exchange(group_, std::nullopt));
    }

private:
    std::unique_ptr<SandboxProcess> process_;
    std::unique_ptr<DiskWatch> disk_;
    std::optional<QString> group_;

    void start(const SessionLaunch::Request& request);
};

void Sandbox::start(const SessionLaunch::Request& request)
{
    // Opened before the checks below, so a start that fails at one of them does not leave the
    // previous run's output in the log.
    auto log = std::make_shared<FileLogWriter>(openBridgeLog(request.bridgeLog));
    const QString root = request.environment.root;
    if (!QFileInfo(root + QStringLiteral("/usr/bin/python3")).isExecutable())
        throw NotebookVM::StartError(NotebookVM::StartError::Code::sandboxMissing,
                                     QStringLiteral("The notebook runtime's image has no Python."));
    if (!QFileInfo(root + SandboxCommand::guestPrograms + QStringLiteral("/keldra-kernel-bridge")).isFile())
        throw NotebookVM::StartError(NotebookVM::StartError::Code::sandboxMissing,
                                     QStringLiteral("The notebook runtime has no kernel bridge."));
    const QString scratch = request.containerFolder + QStringLiteral("/tmp");
    const QString home = request.containerFolder + QStringLiteral("/home");
    const QString configuration = request.containerFolder + QStringLiteral("/etc");
    if (!QDir().mkpath(scratch) || !QDir().mkpath(home))
        throw UnixSockets::posixError(EACCES, EACCES);
    SandboxCommand::writeConfiguration(configuration);
    const SandboxCommand::System system{root, guestEnvironment(request), scratch, home, configuration};
    const QString program = sandboxProgram();
    const SandboxLimits limits(request.cpus, request.memoryBytes);
    // Without a delegated parent group_ stays empty and the process is started without a cgroup of
    // its own; the limits are still handed to SandboxProcess::start().
    if (const std::optional<QString> parent = SandboxLimits::delegatedParent())
        group_ = limits.makeGroup(*parent, request.containerId);
    try {
        // The socket listens before the process exists, so connectBridge() has something to
        // connect to at once. The process receives the listening descriptor itself and need not
        // create the socket.
        const Descriptor listener(UnixSockets::listen(request.kernelSocket, kernelSocketBacklog));
        const Descriptor filter = SeccompFilter::program();
        const SandboxProcess::Launch launch{program, SandboxCommand::arguments(sandboxConfiguration(request), system),
                                            listener.get(), filter.get(), group_};
        // The callback captures a copy of the stop source and not this, so it stays valid even if
        // it runs after the Sandbox is gone.
        process_ = SandboxProcess::start(launch, limits, std::move(log), [ended = ended]() mutable { ended.request_stop(); });
        disk_ = watchDisk(request);
    } catch (...) {
        // The constructor is about to fail, so nobody will hold an object to call stop() on. The
        // cgroup has to be removed here or it would stay behind.
        if (group_)
            SandboxLimits::removeGroup(*group_);
        throw;
    }
}

QCoro::Task<std::pair<std::shared_ptr<KernelChannel>, qint64>> connectBridge(const SessionLaunch::Request& request,
                                                                             std::stop_token ended)
{
    const QString path = request.kernelSocket;
    const std::chrono::milliseconds grace = NotebookVM::interruptGrace;
    KernelChannel::OnLost onLost = request.onLost;
    try {
        co_return co_await KernelChannel::connect(path, request.bootTimeout, grace, std::move(onLost), ended);
    } catch (const CancelledError&) {
    }
    // Reached only after a CancelledError, which is taken to mean that the sandbox ended while the
    // connection was pending. Other exceptions pass through unchanged.
    throw NotebookVM::StartError(NotebookVM::StartError::Code::sandboxEnded,
                                 QStringLiteral("The notebook sandbox ended before Python was ready; see bridge.log."));
}

} // namespace

NotebookVM::StartError::StartError(Code code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code)
{
}

// Having bwrap installed is not enough, as a system can forbid unprivileged user namespaces. The
// probe therefore runs "true" in a real sandbox with the root mounted read-only. It blocks the
// calling thread for up to ten seconds.
std::optional<QString> NotebookVM::sandboxProblem()
{
    const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    if (bwrap.isEmpty())
        return QStringLiteral("bubblewrap (bwrap) is not installed.");
    QProcess probe;
    probe.start(bwrap, {QStringLiteral("--unshare-all"), QStringLiteral("--unshare-user"), QStringLiteral("--disable-userns"),
                        QStringLiteral("--ro-bind"), QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("true")});
    // This is also false when the program could not be started, so that case gets the same message
    // as a timeout.
    if (!probe.waitForFinished(10000))
        return QStringLiteral("bubblewrap (bwrap) did not finish.");
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("bubblewrap cannot create namespaces here: ")
            + QString::fromUtf8(probe.readAllStandardError()).trimmed();
    return std::nullopt;
}

SessionLaunch::Launcher NotebookVM::launcher()
{
    return [](SessionLaunch::Request request) { return launch(std::move(request)); };
}

QCoro::Task<SessionLaunch::Machine> NotebookVM::launch(SessionLaunch::Request request)
{
    const auto sandbox = std::make_shared<Sandbox>(request);
    std::exception_ptr failure;
    try {
        auto [channel, version] = co_await connectBridge(request, sandbox->ended.get_token());
        co_return SessionLaunch::Machine{std::move(channel), version, [sandbox] { return sandbox->stop(); }};
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept, the sandbox is
        // stopped outside the handler and the exception is rethrown afterwards.
        failure = std::current_exception();
    }
    co_await sandbox->stop();
    std::rethrow_exception(failure);
}

} // namespace sandcell
