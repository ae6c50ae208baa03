#include "sandcell/NotebookVM.h"

#include "Descriptor.h"
#include "FileLogWriter.h"
#include "SandboxCommand.h"
#include "sandcell/SandboxConfiguration.h"
#include "SandboxLimits.h"
#include "SandboxProcess.h"
#include "SeccompFilter.h"
#include "sandcell/CancelledError.h"
#include "sandcell/TunnelRelay.h"
#include "sandcell/UnixSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <stop_token>

#include <fcntl.h>

namespace sandcell {

namespace {

constexpr double tunnelConnectTimeout = 10;
constexpr int kernelSocketBacklog = 8;

QString newSessionName()
{
    return QStringLiteral("s") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw UnixSockets::posixError(EACCES, EACCES);
}

// Emptied at every start, so it shows the output of the last one, a failed one too.
Descriptor openBridgeLog(const QString& path)
{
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

} // namespace

NotebookVM::StartError::StartError(Code code, const QString& message, qint64 protocolVersion)
    : std::runtime_error(message.toStdString()), code_(code), protocolVersion_(protocolVersion)
{
}

// What one start has set up so far, and the steps that set it up.
struct NotebookVM::Start {
    Inputs inputs;
    std::shared_ptr<NotebookVM> vm{new NotebookVM()};
    std::stop_source sandboxEnded;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    QString proxySocket;
    QString kernelSocket;

    explicit Start(Inputs given) : inputs(std::move(given)) {}

    void prepareFolders();
    void startProxy();
    void startRelays();
    std::shared_ptr<FileLogWriter> prepareFiles();
    void startSandbox(std::shared_ptr<FileLogWriter> log);
    SandboxConfiguration configuration() const;
    void release();
    KernelChannel::OnLost channelLoss() const;
    std::shared_ptr<NotebookVM> finish(std::pair<std::shared_ptr<KernelChannel>, qint64> connected);

    // Steps that undo the earlier ones when they fail.
    template <class Step>
    auto undoingOnFailure(Step step)
    {
        try {
            return step();
        } catch (...) {
            release();
            throw;
        }
    }
};

void NotebookVM::Start::prepareFolders()
{
    if (const std::optional<QString> problem = inputs.setup.problem())
        throw StartError(StartError::Code::setupRefused, *problem);
    const QString work = inputs.folders.work(inputs.notebookId);
    const QString out = inputs.folders.out(inputs.notebookId);
    makeFolder(work);
    makeFolder(out);
    vm->workFolder_ = QFileInfo(work).canonicalFilePath();
    vm->outFolder_ = QDir::cleanPath(out);
    vm->sessionName_ = newSessionName();
    vm->containerId_ = QStringLiteral("knb-") + vm->sessionName_;
    vm->sockets_ = inputs.sockets;
    vm->notebookId_ = inputs.notebookId;
    vm->runtimeVersion_ = inputs.runtimeVersion;
    proxySocket = inputs.sockets.proxySocket(vm->sessionName_);
    kernelSocket = inputs.sockets.kernelSocket(vm->sessionName_);
}

void NotebookVM::Start::startProxy()
{
    std::vector<QString> hosts = AllowlistProxy::defaultHosts;
    hosts.insert(hosts.end(), inputs.setup.allowedHosts.begin(), inputs.setup.allowedHosts.end());
    AllowlistProxy::Resolver resolver = inputs.resolver ? inputs.resolver : AllowlistProxy::Resolver(AllowlistProxy::systemResolve);
    AllowlistProxy::IsUsable isUsable = inputs.isUsable;
    if (!isUsable)
        isUsable = [](const ResolvedAddress& address) { return !address.isRestricted(); };
    auto proxy = std::make_shared<AllowlistProxy>(proxySocket, hosts, AllowlistProxy::Limits(), std::move(resolver),
                                                  std::move(isUsable), inputs.onDecision);
    proxy->start();
    vm->proxy_ = std::move(proxy);
}

void NotebookVM::Start::startRelays()
{
    for (const KernelSessionSetup::Tunnel& tunnel : inputs.setup.tunnels)
        vm->tunnels_.push_back(std::make_shared<TunnelRelay>(
            inputs.sockets.tunnelSocket(vm->sessionName_, tunnel.localPort), tunnel.host,
            static_cast<std::uint16_t>(tunnel.port), tunnelConnectTimeout));
    for (const std::shared_ptr<TunnelRelay>& relay : vm->tunnels_)
        relay->start();
}

std::shared_ptr<FileLogWriter> NotebookVM::Start::prepareFiles()
{
    if (inputs.setup.pipCache)
        makeFolder(*inputs.setup.pipCache);
    vm->containerFolder_ = inputs.runtimeFolder + QStringLiteral("/store/containers/") + vm->containerId_;
    makeFolder(vm->containerFolder_);
    if (inputs.environment)
        makeFolder(*inputs.environment + SandboxCommand::guestPrograms.mid(QStringLiteral("/usr/local").size()));
    auto log = std::make_shared<FileLogWriter>(
        openBridgeLog(inputs.folders.folder(inputs.notebookId) + QStringLiteral("bridge.log")));
    if (!QFileInfo(inputs.guest + QStringLiteral("/keldra-kernel-bridge")).isFile())
        throw StartError(StartError::Code::sandboxMissing, QStringLiteral("The notebook runtime has no kernel bridge."));
    return log;
}

SandboxConfiguration NotebookVM::Start::configuration() const
{
    SandboxConfiguration::Paths paths{vm->workFolder_, vm->outFolder_, proxySocket, kernelSocket, {}};
    for (const std::shared_ptr<TunnelRelay>& relay : vm->tunnels_)
        paths.tunnelSockets.push_back(relay->path());
    return SandboxConfiguration::make(inputs.setup, inputs.runtimeVersion, paths, inputs.cpus, inputs.memoryBytes);
}

void NotebookVM::Start::startSandbox(std::shared_ptr<FileLogWriter> log)
{
    const SandboxLimits limits(inputs.cpus, inputs.memoryBytes);
    if (const std::optional<QString> parent = SandboxLimits::delegatedParent())
        vm->group_ = limits.makeGroup(*parent, vm->containerId_);
    const SandboxCommand::System system{inputs.guest, inputs.environment, vm->containerFolder_};
    const Descriptor listener(UnixSockets::listen(kernelSocket, kernelSocketBacklog));
    const Descriptor filter = SeccompFilter::program();
    const SandboxProcess::Launch launch{sandboxProgram(), SandboxCommand::arguments(configuration(), system),
                                        listener.get(), filter.get(), vm->group_};
    vm->process_ = SandboxProcess::start(launch, limits, std::move(log),
                                         [ended = sandboxEnded]() mutable { ended.request_stop(); });
}

void NotebookVM::Start::release()
{
    vm->stopped_ = true;
    vm->releaseHostSide();
}

KernelChannel::OnLost NotebookVM::Start::channelLoss() const
{
    if (!inputs.onLost)
        return nullptr;
    return [onLost = inputs.onLost, containerId = vm->containerId_](const QString& reason) { onLost(containerId, reason); };
}

std::shared_ptr<NotebookVM> NotebookVM::Start::finish(std::pair<std::shared_ptr<KernelChannel>, qint64> connected)
{
    vm->channel_ = std::move(connected.first);
    if (connected.second != protocolVersion)
        throw StartError(StartError::Code::bridgeProtocol,
                         QStringLiteral("The notebook runtime speaks bridge protocol %1; this app needs 1.").arg(connected.second),
                         connected.second);
    vm->startedAt_ = std::chrono::system_clock::now();
    vm->readySeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return vm;
}

NotebookVM::~NotebookVM() = default;

std::optional<QString> NotebookVM::sandboxProblem()
{
    QProcess probe;
    probe.start(QStandardPaths::findExecutable(QStringLiteral("bwrap")),
                {QStringLiteral("--unshare-all"), QStringLiteral("--unshare-user"), QStringLiteral("--disable-userns"),
                 QStringLiteral("--ro-bind"), QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000))
        return QStringLiteral("bubblewrap (bwrap) is not installed or did not finish");
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("bubblewrap cannot create namespaces here: ") + QString::fromUtf8(probe.readAllStandardError()).trimmed();
    return std::nullopt;
}

KernelSessionInfo NotebookVM::sessionInfo(const QString& imageDigest) const
{
    KernelSessionInfo info;
    info.notebookId = notebookId_;
    info.channel = channel_;
    info.imageDigest = imageDigest;
    info.runtimeVersion = runtimeVersion_;
    info.resultsFolder = outFolder_;
    info.workFolder = workFolder_;
    info.startedAt = startedAt_;
    info.readySeconds = readySeconds_;
    return info;
}

QCoro::Task<std::shared_ptr<NotebookVM>> NotebookVM::start(Inputs inputs)
{
    auto start = std::make_shared<Start>(std::move(inputs));
    start->prepareFolders();
    start->startProxy();
    start->undoingOnFailure([&] { start->startRelays(); });
    std::shared_ptr<FileLogWriter> log = start->undoingOnFailure([&] { return start->prepareFiles(); });
    start->undoingOnFailure([&] { start->startSandbox(std::move(log)); });
    std::exception_ptr failure;
    try {
        const QString path = start->kernelSocket;
        const std::chrono::milliseconds grace = interruptGrace;
        KernelChannel::OnLost onLost = start->channelLoss();
        const std::stop_token ended = start->sandboxEnded.get_token();
        auto connected = co_await KernelChannel::connect(path, start->inputs.bootTimeout, grace, std::move(onLost), ended);
        co_return start->finish(std::move(connected));
    } catch (const CancelledError&) {
        failure = std::make_exception_ptr(StartError(
            StartError::Code::sandboxEnded, QStringLiteral("The notebook sandbox ended before Python was ready; see bridge.log.")));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await start->vm->stop();
    std::rethrow_exception(failure);
}

QCoro::Task<void> NotebookVM::stop()
{
    if (stopped_)
        co_return;
    stopped_ = true;
    if (channel_)
        channel_->close();
    if (process_)
        co_await process_->stop(stopGrace);
    process_.reset();
    releaseHostSide();
}

void NotebookVM::releaseHostSide()
{
    if (group_)
        SandboxLimits::removeGroup(*group_);
    if (!containerFolder_.isEmpty())
        QDir(containerFolder_).removeRecursively();
    for (const std::shared_ptr<TunnelRelay>& relay : tunnels_)
        relay->stop();
    if (proxy_)
        proxy_->stop();
    sockets_.remove(sessionName_);
}

} // namespace sandcell
