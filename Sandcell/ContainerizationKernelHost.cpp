/*
 * Gives each notebook one running Python session, started on demand and shared by callers that ask
 * while it starts. A request returns the entry in live_, joins the one in starting_, or begins a
 * start that checks the setup, makes room, picks the runtime, prepares the environment and
 * launches the sandbox. These maps have no lock, so they belong to one thread: the environment is
 * built on a pool thread but its result is awaited, and sandbox endings are posted through the
 * event loop. What surround sets up around a sandbox, release undoes.
 */
#include "sandcell/ContainerizationKernelHost.h"

#include "ContainerManager.h"
#include "NotebookEnvironment.h"
#include "ReferenceDate.h"
#include "Sleep.h"
#include "Waiter.h"

#include "sandcell/ResolvedAddress.h"
#include "sandcell/RuntimeRecordError.h"
#include "sandcell/TunnelRelay.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

namespace sandcell {

namespace {

using Host = ContainerizationKernelHost;

constexpr double tunnelConnectTimeout = 10;

// A code reads at most the one argument its factory fills in: the number for allBusy and
// bridgeProtocol, the payload for environmentNeedsUpgrade and setupRefused. So allBusy(3) reads "3
// notebooks are already running cells; wait for one to finish."
QString hostErrorText(Host::HostError::Code code, qint64 number, const QString& payload)
{
    using Code = Host::HostError::Code;
    switch (code) {
    case Code::allBusy:
        return QString::number(number) + QStringLiteral(" notebooks are already running cells; wait for one to finish.");
    case Code::environmentNeedsUpgrade:
        return QStringLiteral("This notebook's Python environment was made with runtime ") + payload
            + QStringLiteral(", which is no longer installed. Reset the environment to use the current one; files in "
                             "/work are kept.");
    case Code::bridgeProtocol:
        return QStringLiteral("The notebook runtime speaks bridge protocol ") + QString::number(number)
            + QStringLiteral("; this app needs 1.");
    case Code::runtimeNotReady:
        return QStringLiteral("Python isn't set up yet.");
    case Code::setupRefused:
        return payload;
    }
    // Reached only by a value outside the enumerators. With no default label, the compiler can
    // warn about a new code that has no text.
    return {};
}

// Creates the folder with missing parents and returns it with links resolved.
QString madeFolder(const QString& folder)
{
    // canonical throws for a path that does not exist, so the folders are made first. It returns
    // no slash at the end, hence the one added.
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path);
    return QFile::decodeName(std::filesystem::canonical(path).c_str()) + u'/';
}

// "s" and eight hexadecimal characters of a fresh UUID.
QString newSessionName()
{
    return u's' + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

// Seconds from the reference date, with the fraction kept: the count since 1970 less
// referenceDateOffset. Moments before that date come out negative.
double environmentTimestamp(std::chrono::system_clock::time_point now)
{
    return std::chrono::duration<double>(now.time_since_epoch()).count() - referenceDateOffset;
}

// Runs on a pool thread. An exception is handed over through failure, so the awaiting coroutine
// can rethrow it with its own type; the empty mounts returned then must not be used.
EnvironmentMounts prepareEnvironmentNow(const NotebookFolders& folders, const QString& notebookId,
                                        const PreparedRuntime& runtime, const NotebookFolders::Environment& record,
                                        std::exception_ptr& failure)
{
    try {
        return NotebookEnvironment::prepare(folders, notebookId, runtime, record);
    } catch (...) {
        failure = std::current_exception();
    }
    return {};
}

} // namespace

// One start in progress, shared by the callers waiting for it. Once done is true, exactly one of
// info and failure is set, and no further waiter is added.
struct ContainerizationKernelHost::Start {
    std::optional<KernelSessionInfo> info;
    std::exception_ptr failure;
    bool done = false;
    std::vector<Waiter<bool>> waiters;
};

// What a start builds outside the sandbox, kept with the live session so that release can undo it
// later. containerFolderMade tells release whether there is a container folder to delete.
struct ContainerizationKernelHost::Surroundings {
    QString work;
    QString out;
    QString sessionName;
    QString containerId;
    std::shared_ptr<ContainerManager> manager;
    std::shared_ptr<AllowlistProxy> proxy;
    std::vector<std::shared_ptr<TunnelRelay>> tunnels;
    bool containerFolderMade = false;
};

// The text is built from payload_, because payload has already been moved from by then.
Host::HostError::HostError(Code code, qint64 number, QString payload)
    : code_(code), number_(number), payload_(std::move(payload)), text_(hostErrorText(code, number, payload_).toStdString())
{
}

Host::HostError Host::HostError::allBusy(qint64 liveSessions)
{
    return HostError(Code::allBusy, liveSessions, {});
}

Host::HostError Host::HostError::environmentNeedsUpgrade(QString runtimeVersion)
{
    return HostError(Code::environmentNeedsUpgrade, 0, std::move(runtimeVersion));
}

Host::HostError Host::HostError::bridgeProtocol(qint64 version)
{
    return HostError(Code::bridgeProtocol, version, {});
}

Host::HostError Host::HostError::runtimeNotReady()
{
    return HostError(Code::runtimeNotReady, 0, {});
}

Host::HostError Host::HostError::setupRefused(QString problem)
{
    return HostError(Code::setupRefused, 0, std::move(problem));
}

QString Host::HostError::description() const
{
    return QString::fromStdString(text_);
}

bool Host::HostError::operator==(const HostError& other) const
{
    return code_ == other.code_ && number_ == other.number_ && payload_ == other.payload_;
}

// The steady clock measures durations and last use, which a change of the system time must not
// disturb; the wall clock supplies the times that are recorded or shown.
Host::Clock Host::Clock::system()
{
    return Clock{[] { return std::chrono::steady_clock::now(); }, [] { return std::chrono::system_clock::now(); },
                 sleepFor};
}

Host::ContainerizationKernelHost(Settings settings, RuntimeLayout layout, NotebookFolders folders, SocketFolder sockets,
                                 CurrentRuntime currentRuntime, OnStopped onStopped, OnProxyDecision onProxyDecision,
                                 SessionLaunch::Launcher launch, Clock clock, ProxyLookup proxyLookup)
    : settings_(settings), layout_(std::move(layout)), folders_(std::move(folders)), sockets_(std::move(sockets)),
      currentRuntime_(std::move(currentRuntime)), onStopped_(std::move(onStopped)),
      onProxyDecision_(std::move(onProxyDecision)), launch_(std::move(launch)), clock_(std::move(clock)),
      proxyLookup_(std::move(proxyLookup))
{
}

// The host has to be owned by a shared_ptr, since session and launchRequest rely on
// shared_from_this and weak_from_this. No proxy callback is passed here, so proxy decisions go
// unreported.
std::shared_ptr<Host> Host::standard(CurrentRuntime currentRuntime, OnStopped onStopped, SessionLaunch::Launcher launch)
{
    return std::make_shared<Host>(Settings(), RuntimeLayout::standard(), NotebookFolders::defaultFolders(),
                                  SocketFolder(SocketFolder::defaultRoot()), std::move(currentRuntime),
                                  std::move(onStopped), nullptr, std::move(launch));
}

Host::~ContainerizationKernelHost() = default;

// Only the call that begins a start has its setup used. A call that finds a live session or joins
// a start gets that session's info, whatever setup it brings.
QCoro::Task<KernelSessionInfo> Host::session(const QString& notebookId, const KernelSessionSetup& setup)
{
    if (const auto found = live_.find(notebookId); found != live_.end()) {
        found->second.lastUsed = clock_.now();
        // A copy: co_return would move from what it names.
        KernelSessionInfo info = found->second.info;
        co_return info;
    }
    std::shared_ptr<Start> start;
    if (const auto joined = starting_.find(notebookId); joined != starting_.end()) {
        start = joined->second;
    } else {
        start = std::make_shared<Start>();
        // Entered before runStart is called, because the coroutine runs at once up to its first
        // suspension. A start that failed straight away would otherwise remove nothing and then be
        // left in the map for good.
        starting_.emplace(notebookId, start);
        runStart(shared_from_this(), notebookId, setup, start);
    }
    co_return co_await awaitStart(start);
}

// Runs detached from the caller that began it, so it takes its arguments by value and holds the
// host through self until the start is over. Every exception ends up in start->failure, as nobody
// awaits this task.
QCoro::Task<void> Host::runStart(std::shared_ptr<ContainerizationKernelHost> self, QString notebookId,
                                 KernelSessionSetup setup, std::shared_ptr<Start> start)
{
    try {
        start->info = co_await self->startSession(notebookId, setup);
    } catch (...) {
        start->failure = std::current_exception();
    }
    // The entry goes before the waiters wake, so a caller that asks again after a failure begins a
    // new start instead of joining the finished one. Comparing the pointer leaves a different
    // start under the same notebook alone.
    if (const auto found = self->starting_.find(notebookId); found != self->starting_.end() && found->second == start)
        self->starting_.erase(found);
    start->done = true;
    // The list is taken out first, since resuming a waiter runs other code before the loop goes
    // on.
    for (const Waiter<bool>& waiter : std::exchange(start->waiters, {}))
        waiter.resume(true);
}

// A start may already be over when this is called, in which case there is nothing to wait for.
// Every caller of the same start gets its own copy of the info, or the same exception.
QCoro::Task<KernelSessionInfo> Host::awaitStart(std::shared_ptr<Start> start)
{
    if (!start->done) {
        const Waiter<bool> finished;
        start->waiters.push_back(finished);
        co_await finished;
    }
    if (start->failure)
        std::rethrow_exception(start->failure);
    KernelSessionInfo info = *start->info;
    co_return info;
}

QCoro::Task<KernelSessionInfo> Host::startSession(QString notebookId, KernelSessionSetup setup)
{
    // Checked before makeRoom, so a setup that is refused has no effect on other sessions.
    if (const std::optional<QString> problem = setup.problem())
        throw HostError::setupRefused(*problem);
    co_await makeRoom();
    // Taken after room was made, so the reported readySeconds leave out that wait.
    const std::chrono::steady_clock::time_point startInstant = clock_.now();
    const PreparedRuntime runtime = co_await resolveRuntime(notebookId);
    // Called for its exception alone: a runtime without an image store fails here, before time
    // goes into preparing the environment. The manager stays in managers_ for surround to pick up.
    containerManager(runtime);
    const EnvironmentMounts environment = co_await prepareEnvironment(notebookId, runtime);
    co_return co_await launchInSurroundings(notebookId, setup, runtime, environment, startInstant);
}

// Launches the sandbox and records the session as live. From surround onwards, each failure has to
// pass through release, or the proxy, the relays, the sockets and the container folder would
// outlive the start.
QCoro::Task<KernelSessionInfo> Host::launchInSurroundings(QString notebookId, KernelSessionSetup setup,
                                                          PreparedRuntime runtime, EnvironmentMounts environment,
                                                          std::chrono::steady_clock::time_point startInstant)
{
    const std::shared_ptr<Surroundings> around = surround(notebookId, setup, runtime);
    const SessionLaunch::Request request = launchRequest(notebookId, setup, runtime, environment, *around);
    std::optional<SessionLaunch::Machine> machine;
    std::exception_ptr failure;
    // The exception is kept and handled below, since a coroutine cannot co_await inside a catch
    // block. That gives a failed launch and a protocol mismatch one common way out.
    try {
        machine = co_await launch_(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The machine is running at this point, so its channel is closed and its stop awaited before
    // release deletes the container folder beneath it. A machine reporting 2 where
    // bridgeProtocolVersion is 1 ends here.
    if (!failure && machine->protocolVersion != bridgeProtocolVersion) {
        failure = std::make_exception_ptr(HostError::bridgeProtocol(machine->protocolVersion));
        machine->channel->close();
        co_await machine->stop();
    }
    if (failure) {
        release(*around, Release::failedStart);
        std::rethrow_exception(failure);
    }
    const auto readySeconds = std::chrono::duration<double>(clock_.now() - startInstant).count();
    KernelSessionInfo info{notebookId, machine->channel, runtime.manifest.images.kernelPython.indexDigest,
                           runtime.manifest.runtimeVersion, around->out, around->work, clock_.wallNow(), readySeconds};
    // Recorded before runStart drops the entry in starting_, so a request in between finds one or
    // the other and never starts a second sandbox.
    live_[notebookId] = Live{info, machine->stop, around, clock_.now(), false};
    co_return info;
}

// An existing environment decides the runtime, not the current version. With "5" recorded and "6"
// current, version 5 is read from the layout; if its record cannot be read, the user is asked to
// reset. A notebook without a record takes the current runtime, and with none the start fails as
// not ready.
QCoro::Task<PreparedRuntime> Host::resolveRuntime(QString notebookId)
{
    const std::optional<NotebookFolders::Environment> recorded = folders_.readEnvironment(notebookId);
    const std::optional<PreparedRuntime> current = co_await currentRuntime_();
    if (!recorded) {
        if (!current)
            throw HostError::runtimeNotReady();
        co_return *current;
    }
    if (current && current->manifest.runtimeVersion == recorded->runtimeVersion)
        co_return *current;
    try {
        co_return PreparedRuntime::read(layout_, recorded->runtimeVersion);
    } catch (const RuntimeRecordError&) {
    }
    throw HostError::environmentNeedsUpgrade(recorded->runtimeVersion);
}

// One manager per runtime version, so that sessions of the same version share a store that is read
// once.
std::shared_ptr<ContainerManager> Host::containerManager(const PreparedRuntime& runtime)
{
    std::shared_ptr<ContainerManager>& manager = managers_[runtime.manifest.runtimeVersion];
    if (!manager) {
        try {
            manager = std::make_shared<ContainerManager>(runtime);
        } catch (...) {
            // operator[] has already put an empty pointer in the map; it is removed so that
            // managers_ holds only managers that were built. The reference manager is invalid from
            // here on.
            managers_.erase(runtime.manifest.runtimeVersion);
            throw;
        }
    }
    return manager;
}

QCoro::Task<EnvironmentMounts> Host::prepareEnvironment(QString notebookId, PreparedRuntime runtime)
{
    const NotebookFolders::Environment record{runtime.manifest.runtimeVersion, environmentTimestamp(clock_.wallNow()),
                                              settings_.quotaBytes};
    const NotebookFolders folders = folders_;
    std::exception_ptr failure;
    // The values are copied, so the pool thread does not touch the host. failure is the exception:
    // it lives in this coroutine's frame, which waits for the run to end before reading it.
    const auto build = [folders, notebookId, runtime, record, &failure] {
        return prepareEnvironmentNow(folders, notebookId, runtime, record, failure);
    };
    const EnvironmentMounts mounts = co_await QtConcurrent::run(build);
    if (failure)
        std::rethrow_exception(failure);
    co_return mounts;
}

// Builds what the sandbox needs around it, in order: folders, names, proxy, tunnels, container
// folder. If a step inside the try block throws, release takes back what was made so far and the
// exception goes on to the caller.
std::shared_ptr<Host::Surroundings> Host::surround(const QString& notebookId, const KernelSessionSetup& setup,
                                                   const PreparedRuntime& runtime)
{
    auto around = std::make_shared<Surroundings>();
    around->work = madeFolder(folders_.work(notebookId));
    around->out = madeFolder(folders_.out(notebookId));
    around->sessionName = newSessionName();
    // Both names come from one random part: "s3f2a91bc" gives the container "knb-s3f2a91bc". The
    // session name also determines the socket paths.
    around->containerId = QStringLiteral("knb-") + around->sessionName;
    around->manager = containerManager(runtime);
    std::vector<QString> allowedHosts = AllowlistProxy::defaultHosts;
    allowedHosts.insert(allowedHosts.end(), setup.allowedHosts.begin(), setup.allowedHosts.end());
    AllowlistProxy::OnDecision onDecision;
    if (onProxyDecision_)
        onDecision = [report = onProxyDecision_, notebookId](const AllowlistProxy::Decision& d) { report(notebookId, d); };
    // A lookup without a rule of its own falls back to refusing restricted addresses, even when
    // the host name itself is allowed.
    AllowlistProxy::IsUsable isUsable = proxyLookup_.isUsable;
    if (!isUsable)
        isUsable = [](const ResolvedAddress& address) { return !address.isRestricted(); };
    auto proxy = std::make_shared<AllowlistProxy>(sockets_.proxySocket(around->sessionName), allowedHosts,
                                                  AllowlistProxy::Limits(), proxyLookup_.resolver, std::move(isUsable),
                                                  std::move(onDecision));
    proxy->start();
    around->proxy = proxy;
    try {
        // One relay per tunnel, in the order of setup.tunnels; launchRequest pairs the two lists
        // by index.
        for (const KernelSessionSetup::Tunnel& tunnel : setup.tunnels)
            around->tunnels.push_back(TunnelRelay::forPort(sockets_.tunnelSocket(around->sessionName, tunnel.localPort),
                                                           tunnel.host, tunnel.port, tunnelConnectTimeout));
        for (const std::shared_ptr<TunnelRelay>& relay : around->tunnels)
            relay->start();
        if (setup.pipCache)
            madeFolder(*setup.pipCache);
        // Set before the folder is made, so release also clears away one whose creation failed
        // halfway.
        around->containerFolderMade = true;
        around->manager->createContainerFolder(around->containerId);
        around->manager->requireImage(runtime.imageName());
    } catch (...) {
        release(*around, Release::failedStart);
        throw;
    }
    return around;
}

// Gathers what the launcher needs. The socket paths are worked out from the same session name as
// in surround, so the sandbox is pointed at the sockets the proxy and the relays use.
SessionLaunch::Request Host::launchRequest(const QString& notebookId, const KernelSessionSetup& setup,
                                           const PreparedRuntime& runtime, const EnvironmentMounts& environment,
                                           const Surroundings& around)
{
    SessionLaunch::Request request;
    request.notebookId = notebookId;
    request.setup = setup;
    request.runtime = runtime;
    request.environment = environment;
    request.workFolder = around.work;
    request.resultsFolder = around.out;
    request.bridgeLog = folders_.folder(notebookId) + QStringLiteral("bridge.log");
    request.containerId = around.containerId;
    request.containerFolder = around.manager->containerFolder(around.containerId);
    request.sessionName = around.sessionName;
    request.proxySocket = sockets_.proxySocket(around.sessionName);
    request.kernelSocket = sockets_.kernelSocket(around.sessionName);
    for (std::size_t i = 0; i < around.tunnels.size(); ++i)
        request.tunnelSockets.emplace_back(setup.tunnels[i].localPort, around.tunnels[i]->path());
    request.cpus = settings_.cpus;
    request.memoryBytes = settings_.memoryBytes;
    request.bootTimeout = settings_.bootTimeout;
    // The quota recorded with the environment wins over the current setting: a notebook recorded
    // with 5 GB keeps 5 GB after the setting is raised to 10. The setting serves only when there
    // is no record.
    const std::optional<NotebookFolders::Environment> environmentRecord = folders_.readEnvironment(notebookId);
    request.diskBytes = environmentRecord ? environmentRecord->quotaBytes : settings_.quotaBytes;
    // Both reach the host later, never inside the channel's or the watch's own call.
    const auto endsOnMainThread = [host = weak_from_this(), notebookId, containerId = around.containerId](SessionEndReason reason) {
        // Only a weak reference travels with the queued call, so a report that is still pending
        // does not keep the host alive; if the host is gone by then, nothing happens.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [host, notebookId, containerId, reason] {
                if (const std::shared_ptr<ContainerizationKernelHost> self = host.lock())
                    self->sandboxEnded(notebookId, containerId, reason);
            },
            Qt::QueuedConnection);
    };
    request.onLost = [endsOnMainThread](const QString&) { endsOnMainThread(SessionEndReason::crash); };
    request.onDiskFull = [endsOnMainThread] { endsOnMainThread(SessionEndReason::diskFull); };
    return request;
}

// What a start set up around the sandbox goes once the sandbox has stopped. A failed start undoes
// its relays before its proxy, in the reverse order of their making; a session that ran closes its
// egress first and its tunnels after.
void Host::release(const Surroundings& around, Release order) const
{
    // Relies on the sandbox having stopped, as this deletes the folder it ran from.
    if (around.containerFolderMade)
        around.manager->deleteContainer(around.containerId);
    const auto stopTunnels = [&around] {
        for (const std::shared_ptr<TunnelRelay>& relay : around.tunnels)
            relay->stop();
    };
    if (order == Release::failedStart)
        stopTunnels();
    if (around.proxy)
        around.proxy->stop();
    if (order == Release::endedSession)
        stopTunnels();
    // Last, once the proxy and the relays that used these sockets have been told to stop.
    sockets_.remove(around.sessionName);
}

// The report arrives late, when the notebook may already run in a newer sandbox. Comparing
// container ids makes a report from "knb-s1" do nothing once "knb-s2" is live, and a second report
// about an ended session is dropped as well.
QCoro::Task<void> Host::sandboxEnded(QString notebookId, QString containerId, SessionEndReason reason)
{
    const auto found = live_.find(notebookId);
    if (found != live_.end() && found->second.around->containerId == containerId)
        co_await end(notebookId, reason);
}

} // namespace sandcell
