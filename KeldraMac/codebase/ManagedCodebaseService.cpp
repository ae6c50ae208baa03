/*
 * Runs the codebase tool as a child process and keeps one connection to it. A start goes from
 * launch through connect to the handshake, and the phase becomes running once the tool's version
 * and capabilities are accepted. Every way down ends in resetConnectionState, which clears the
 * connection, designs, leases and owned executions together, so code that still needs the
 * executions copies them first. The instance text tells the current connection from an earlier
 * one, and is checked again after waits and on events. Most start failures are recorded as the
 * problem instead of thrown.
 */
#include "codebase/ManagedCodebaseService.h"

#include "api/catalog/WorkerEndpoints.h"
#include "codebase/ServiceChannel.h"
#include "codebase/ServiceEnvironment.h"
#include "codebase/ServiceLauncher.h"
#include "codebase/WorkerRelay.h"
#include "core/AppStorageRoots.h"
#include "core/BundleInfo.h"
#include "core/Detached.h"
#include "core/ServerEnvironment.h"

#include <QCoroSignal>
#include <QDir>
#include <QPointer>

#include <algorithm>

namespace keldra {

namespace {

const QString notRunning = QStringLiteral("The codebase tool is not running.");
constexpr std::chrono::milliseconds mismatchStopLimit{5000};
constexpr std::size_t keptDiagnostics = 50;

ManagedCodebaseService::Setup sharedSetup()
{
    ManagedCodebaseService::Setup setup;
    setup.locateCLI = [] { return BundledCLI::locateInstalled(); };
    setup.launcher = std::make_shared<ProcessServiceLauncher>();
    setup.applicationSupport = AppStorageRoots::shared().applicationSupport;
    setup.work = &LocalWork::shared();
    setup.appVersion = BundleInfo::shared().string(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
    setup.parentEnvironment = processEnvironment();
    // Compared with the scope before each use: a changed server rebinds the tool.
    setup.originProvider = [] { return normalizedServer(server_environment::currentBaseURL().toString()); };
    return setup;
}

} // namespace

ManagedCodebaseService& ManagedCodebaseService::shared()
{
    // Allocated once and never deleted, so it is not torn down among the other statics at exit.
    static ManagedCodebaseService* service = new ManagedCodebaseService(sharedSetup());
    return *service;
}

ManagedCodebaseService::ManagedCodebaseService(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup))
{
}

ManagedCodebaseService::~ManagedCodebaseService() = default;

QString ManagedCodebaseService::dataRoot(const CodebaseServiceScope& scope) const
{
    // Each scope gets its own folder: an identifier of "abc" gives "codebase-service/abc/" under
    // the application support folder.
    return QDir(setup_.applicationSupport).filePath(QStringLiteral("codebase-service/") + scope.identifier() + u'/');
}

void ManagedCodebaseService::clearManualStop()
{
    // The exchange returns the old value, so the signal goes out just when the flag was really
    // set.
    if (!std::exchange(manuallyStopped_, false))
        return;
    emit manuallyStoppedChanged();
}

void ManagedCodebaseService::setDraining(bool draining)
{
    if (std::exchange(isDraining_, draining) != draining)
        emit isDrainingChanged();
}

bool ManagedCodebaseService::hasActiveDesigns() const
{
    using Stage = CodebaseDesignSession::Stage;
    // A design counts while it is attached and its stage is claimed, investigating or delivering.
    // One that is delivered, interrupted or without a stage does not.
    return std::any_of(designs_.begin(), designs_.end(), [](const auto& entry) {
        const CodebaseDesignSession& session = entry.second;
        return session.state == CodebaseDesignSession::State::attached && session.stage
            && (*session.stage == Stage::claimed || *session.stage == Stage::investigating
                || *session.stage == Stage::delivering);
    });
}

QCoro::Task<void> ManagedCodebaseService::bind(std::optional<CodebaseServiceScope> scope,
                                              std::shared_ptr<const WorkerRelayTransport> transport,
                                              ServiceCommandStopReason reason)
{
    const Bound bound(this);
    // The old tool has to be down before the scope and transport change. With the same scope
    // nothing is stopped, and a new transport is used from the next connect on.
    if (scope != scope_ && (connection_ || phase_ != Phase::stopped)) {
        // A tool that will not stop still relays through the client, which is about to sign as
        // the new user: its work ends before the scope changes.
        if (co_await bound(stop(reason, false)) == StopOutcome::didNotStop)
            co_await bound(endWork());
    }
    // Compared again after the waits above. The generation goes into the configuration of later
    // connections, so it must rise before the new scope is used for one.
    if (scope != scope_)
        ++generation_;
    transport_ = scope ? std::move(transport) : nullptr;
    scope_ = std::move(scope);
}

QCoro::Task<void> ManagedCodebaseService::refreshOrigin()
{
    if (!scope_ || !setup_.originProvider)
        co_return;
    const QString origin = setup_.originProvider();
    // An unchanged server costs nothing; a changed one keeps the user and the transport and
    // rebinds with the new origin, which stops a running tool.
    if (origin == scope_->origin)
        co_return;
    auto rebinding = bind(CodebaseServiceScope{scope_->userID, origin}, transport_, ServiceCommandStopReason::accountChange);
    co_await std::move(rebinding);
}

QCoro::Task<void> ManagedCodebaseService::ensureRunning()
{
    const Bound bound(this);
    co_await bound(refreshOrigin());
    // A manual stop holds until clearManualStop, so work that needs the tool does not bring it
    // back by itself.
    if (manuallyStopped_)
        throw CodebaseServiceError(CodebaseServiceError::Case::stoppedByUser);
    co_await bound(start());
    // start can return without a running tool, since launch records its problems and a caller that
    // waited for another start gets no exception. The phase is therefore what decides here.
    if (phase_ != Phase::running)
        throw problem_.value_or(CodebaseServiceError::failed(notRunning));
}

QCoro::Task<void> ManagedCodebaseService::start()
{
    const Bound bound(this);
    if (starting_) {
        co_await bound(qCoro(this, &ManagedCodebaseService::startFinished));
        co_return;
    }
    // Stopping counts as not stopped: while a tool that missed its stop limit is still held, no
    // second one is launched beside it.
    if (phase_ != Phase::stopped)
        co_return;
    starting_ = true;
    std::exception_ptr failure;
    // The failure is kept until the flag is cleared and the signal sent; otherwise waiting callers
    // would hang and later starts would wait for a signal that never comes.
    co_await bound(keepingFailure(launch(), failure));
    starting_ = false;
    emit startFinished();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> ManagedCodebaseService::launch()
{
    // A new attempt forgets the last problem, so whatever is set afterwards belongs to this start.
    setProblem(std::nullopt);
    if (!scope_ || !transport_) {
        setProblem(CodebaseServiceError(CodebaseServiceError::Case::signedOut));
        co_return;
    }
    const std::optional<BundledCLI> tool = setup_.locateCLI ? setup_.locateCLI() : std::nullopt;
    if (!tool) {
        setProblem(CodebaseServiceError(CodebaseServiceError::Case::noBundledCLI));
        co_return;
    }
    setPhase(Phase::starting);
    // A fresh name for this connection. Events and resumed coroutines carrying another name are
    // ignored.
    const QString instance = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::shared_ptr<ServiceConnection> connection;
    try {
        connection = connect(*tool, instance);
    } catch (const std::exception& error) {
        // Back to stopped, or the next start would return at once and never retry.
        setPhase(Phase::stopped);
        const auto* known = dynamic_cast<const Error*>(&error);
        setProblem(CodebaseServiceError::launchFailed(known ? known->userMessage() : QString::fromLocal8Bit(error.what())));
        co_return;
    }
    auto greeting = handshake(std::move(connection), instance, tool->version);
    co_await std::move(greeting);
}

std::shared_ptr<ServiceConnection> ManagedCodebaseService::connect(const BundledCLI& tool, const QString& instance)
{
    // The tool gets a sanitized copy of the parent environment with PATH replaced, so its lookups
    // do not depend on how the program was started.
    std::map<QString, QString> environment = sanitizedEnvironment(setup_.parentEnvironment);
    environment[QStringLiteral("PATH")] = QString::fromLatin1(toolSearchPath);
    channel_ = setup_.launcher->launch(tool.executable,
                                       {QStringLiteral("service"), QStringLiteral("run"), QStringLiteral("--stdio")},
                                       environment);
    // The relay is shared with the connection and may outlive this object, so its callback holds a
    // guarded pointer instead of a bare one.
    QPointer<ManagedCodebaseService> self(this);
    auto relay = std::make_shared<WorkerRelay>(transport_, [self](InvestigationActivity activity) {
        if (self && self->onInvestigationActivity)
            self->onInvestigationActivity(activity);
    });
    const ServiceConnection::Configuration configuration{instance, generation_, setup_.appVersion, dataRoot(*scope_),
                                                         setup_.timing.heartbeat, setup_.timing.handshake,
                                                         setup_.timing.request};
    auto connection = std::make_shared<ServiceConnection>(channel_, configuration, std::move(relay));
    connection_ = connection;
    connectionInstance_ = instance;
    // Cleared for the new connection, since an earlier stop left it set and an unexpected exit
    // would then go unnoticed.
    expectingClose_ = false;
    pump_ = QObject::connect(connection.get(), &ServiceConnection::eventArrived, this,
                             [this, instance](const ServiceConnection::Event& event) { handle(event, instance); });
    return connection;
}

QCoro::Task<void> ManagedCodebaseService::handshake(std::shared_ptr<ServiceConnection> connection, QString instance,
                                                   std::optional<QString> toolVersion)
{
    const Bound bound(this);
    std::optional<ServiceMessageHello> hello;
    std::exception_ptr failure;
    co_await bound(keepingFailure(connection->start(), hello, failure));
    // The connection was reset or replaced during the wait, and whoever did that has already set
    // the state; touching it here would harm the newer one.
    if (connectionInstance_ != instance)
        co_return;
    if (failure) {
        // The kill comes before the reset, because the reset lets go of the channel that the kill
        // goes through.
        killTool();
        connection->close(ServiceConnection::CloseReason::closed());
        resetConnectionState();
        if (!problem_)
            setProblem(CodebaseServiceError::launchFailed(QStringLiteral("The codebase tool did not start.")));
        co_return;
    }
    // The version must match exactly: with 1.4 bundled and 1.3 answering, the tool is rejected. A
    // bundle that states no version skips this check.
    if (toolVersion && *toolVersion != hello->serviceVersion) {
        auto rejecting = reject(connection, QStringLiteral("the app expects ") + *toolVersion
                                                + QStringLiteral(" but the tool is ") + hello->serviceVersion);
        co_await bound(std::move(rejecting));
        co_return;
    }
    const auto offers = [&hello](const char* name) {
        return std::find(hello->capabilities.begin(), hello->capabilities.end(), QString::fromLatin1(name))
            != hello->capabilities.end();
    };
    if (!offers("inspect") || !offers("prepare") || !offers("relay")) {
        auto rejecting = reject(connection, QStringLiteral("it does not offer the codebase operations"));
        co_await bound(std::move(rejecting));
        co_return;
    }
    setPhase(Phase::running);
}

QCoro::Task<void> ManagedCodebaseService::reject(std::shared_ptr<ServiceConnection> connection, QString message)
{
    const Bound bound(this);
    // Set before the stop so that the tool's exit is not reported as unexpected. The tool gets
    // five seconds to stop and is then killed whatever the outcome, and the problem is set last,
    // once the state is clean.
    expectingClose_ = true;
    co_await bound(connection->stop(ServiceCommandStopReason::user, mismatchStopLimit));
    killTool();
    resetConnectionState();
    setProblem(CodebaseServiceError::incompatible(std::move(message)));
}

QCoro::Task<ManagedCodebaseService::StopOutcome> ManagedCodebaseService::stop(ServiceCommandStopReason reason, bool manual)
{
    const Bound bound(this);
    // Set before any wait, so an ensureRunning that checks in the meantime already refuses.
    if (manual && !std::exchange(manuallyStopped_, true))
        emit manuallyStoppedChanged();
    // A start in flight is allowed to finish first; stopping halfway would race with its handshake
    // over the same connection.
    if (starting_)
        co_await bound(qCoro(this, &ManagedCodebaseService::startFinished));
    if (!connection_ || phase_ == Phase::stopped) {
        if (phase_ == Phase::stopped)
            resetConnectionState();
        co_return StopOutcome::notRunning;
    }
    co_return co_await bound(stopConnection(reason));
}

QCoro::Task<ManagedCodebaseService::StopOutcome> ManagedCodebaseService::stopConnection(ServiceCommandStopReason reason)
{
    const Bound bound(this);
    if (phase_ == Phase::running || phase_ == Phase::starting)
        setPhase(Phase::stopping);
    expectingClose_ = true;
    const std::shared_ptr<ServiceConnection> connection = connection_;
    const ServiceConnection::StopOutcome outcome = co_await bound(connection->stop(reason, setup_.timing.gracefulStop));
    // On a timeout the connection and the stopping phase are kept, so the caller can try stop
    // again or force the matter with endWork.
    if (outcome.kind == ServiceConnection::StopOutcome::Kind::timedOut) {
        setProblem(CodebaseServiceError::failed(stopTimedOut));
        co_return StopOutcome::didNotStop;
    }
    // Copied before the reset, which empties the list. Reaping comes after the tool is gone.
    std::vector<OwnedExecution> executions = ownedExecutions_;
    resetConnectionState();
    if (!executions.empty())
        co_await bound(reap(std::move(executions)));
    co_return StopOutcome::stopped;
}

QCoro::Task<void> ManagedCodebaseService::endWork()
{
    const Bound bound(this);
    // The executions and the connection are held locally because the reset below drops both
    // members while they are still needed for the shutdown and the reaping.
    std::vector<OwnedExecution> executions = ownedExecutions_;
    const std::shared_ptr<ServiceConnection> connection = connection_;
    expectingClose_ = true;
    if (connection)
        connection->close(ServiceConnection::CloseReason::closed());
    resetConnectionState();
    // The tool is meant to exit at the end of its input; only one that does not is ended by force.
    if (connection)
        co_await bound(connection->shutdownProcess());
    co_await bound(reap(std::move(executions)));
}

QCoro::Task<void> ManagedCodebaseService::reap(std::vector<OwnedExecution> executions)
{
    // Without an installed reaper this does nothing.
    if (reaper_)
        co_await reaper_->reap(std::move(executions));
}

void ManagedCodebaseService::killTool()
{
    if (channel_)
        channel_->kill();
}

void ManagedCodebaseService::resetConnectionState()
{
    setPhase(Phase::stopped);
    // Events of the old connection stop arriving here before it is released.
    QObject::disconnect(pump_);
    connection_.reset();
    channel_.reset();
    connectionInstance_.reset();
    ownedExecutions_.clear();
    // The IDs are gathered before the table is emptied, and the callbacks run last, so a callback
    // that looks at this object finds it already reset.
    std::vector<QUuid> ended;
    for (const auto& [id, session] : designs_)
        ended.push_back(id);
    setDesigns({});
    // The map is emptied before the leases end, so nothing reached from ending one can find it
    // there and end it twice.
    for (const auto& [id, lease] : std::exchange(leases_, {}))
        endLease(lease);
    for (const QUuid& id : ended) {
        if (onDesignEnded)
            onDesignEnded(id);
    }
}

void ManagedCodebaseService::endDesign(const QUuid& designID)
{
    // The lease ends even if the design is not in the table. The callback runs just when a design
    // was removed, so ending the same design again is harmless.
    if (const auto lease = leases_.find(designID); lease != leases_.end()) {
        endLease(lease->second);
        leases_.erase(lease);
    }
    std::map<QUuid, CodebaseDesignSession> designs = designs_;
    if (designs.erase(designID) == 0)
        return;
    setDesigns(std::move(designs));
    if (onDesignEnded)
        onDesignEnded(designID);
}

void ManagedCodebaseService::updateDesign(const CodebaseDesignSession& session)
{
    // Changes are made on a copy, because setDesigns compares it with the current table to decide
    // what to signal.
    std::map<QUuid, CodebaseDesignSession> designs = designs_;
    designs[session.designID] = session;
    setDesigns(std::move(designs));
}

void ManagedCodebaseService::endLease(const std::shared_ptr<LocalWork::Lease>& lease)
{
    if (lease && lease->owner)
        lease->owner->end(lease);
}

void ManagedCodebaseService::setPhase(Phase phase)
{
    if (std::exchange(phase_, phase) != phase)
        emit phaseChanged();
}

void ManagedCodebaseService::setProblem(std::optional<CodebaseServiceError> problem)
{
    if (problem_ == problem)
        return;
    problem_ = std::move(problem);
    emit problemChanged();
}

void ManagedCodebaseService::setDesigns(std::map<QUuid, CodebaseDesignSession> designs)
{
    if (designs == designs_)
        return;
    // Taken before the table changes. The second signal is sent when the answer flips, so the
    // opposite of the old value is the new one.
    const bool wasActive = hasActiveDesigns();
    designs_ = std::move(designs);
    emit designsChanged();
    if (hasActiveDesigns() != wasActive)
        emit hasActiveDesignsChanged(!wasActive);
}

} // namespace keldra
