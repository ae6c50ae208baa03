#pragma once

#include "auth/LocalWork.h"
#include "codebase/BundledCLI.h"
#include "codebase/CodebaseDesignSession.h"
#include "codebase/CodebaseInspecting.h"
#include "codebase/CodexChecking.h"
#include "codebase/CodebaseServiceError.h"
#include "codebase/CodebaseServiceScope.h"
#include "codebase/InvestigationActivity.h"
#include "codebase/OwnedProcessReaping.h"
#include "codebase/ServiceConnection.h"
#include "codebase/protocol/CheckoutInspection.h"
#include "codebase/protocol/ServiceCommandStopReason.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class ServiceChannel;
class ServiceLauncher;
class WorkerRelayTransport;

// What a prepare gave: the design, the worker serving it and the checkout and Codex it will read.
// A design ID as it is sent and compared: the UUID's canonical text in lower case.
QString designText(const QUuid& id);

struct PreparedDesign {
    QUuid designID;
    QString workerID;
    RepositoryReading reading;
    CodexReading codex;
    std::optional<QDateTime> expiresAt;

    bool operator==(const PreparedDesign&) const = default;
};


// Supervises the command-line tool running as the user's codebase service: bound to the signed-in
// user, started on demand, refused when it does not match the program, followed through its
// messages, stopped or made to end its work at quit, sign-out and update, and what it leaves
// running reaped. Main thread only.
class ManagedCodebaseService : public QObject, public CodebaseInspecting, public CodexChecking {
    Q_OBJECT

public:
    enum class Phase { stopped, starting, running, stopping };
    enum class StopOutcome { stopped, notRunning, didNotStop };

    struct Timing {
        std::chrono::milliseconds gracefulStop{60000};
        std::chrono::milliseconds heartbeat{5000};
        std::chrono::milliseconds handshake{15000};
        std::chrono::milliseconds request{90000};
    };

    struct Setup {
        std::function<std::optional<BundledCLI>()> locateCLI;
        std::function<QString()> originProvider;
        std::shared_ptr<ServiceLauncher> launcher;
        QString applicationSupport;
        LocalWork* work = nullptr;
        Timing timing;
        QString appVersion;
        std::map<QString, QString> parentEnvironment;
    };

    static inline const QString stopTimedOut = QStringLiteral("The codebase tool did not stop in time.");

    static ManagedCodebaseService& shared();
    explicit ManagedCodebaseService(Setup setup, QObject* parent = nullptr);
    ~ManagedCodebaseService() override;

    Phase phase() const { return phase_; }
    const std::optional<CodebaseServiceError>& problem() const { return problem_; }
    bool manuallyStopped() const { return manuallyStopped_; }
    // The settings page's Start clears it before it starts.
    void clearManualStop();
    const std::map<QUuid, CodebaseDesignSession>& designs() const { return designs_; }
    const std::vector<QString>& diagnostics() const { return diagnostics_; }
    const std::vector<OwnedExecution>& ownedExecutions() const { return ownedExecutions_; }
    int recoveredAttempts() const { return recoveredAttempts_; }
    bool isDraining() const { return isDraining_; }
    void setDraining(bool draining);
    const std::optional<CodebaseServiceScope>& scope() const { return scope_; }
    qint64 generation() const { return generation_; }
    bool hasActiveDesigns() const;
    bool needsStopping() const { return phase_ != Phase::stopped; }
    // Whether the tool's process runs (the phase is not stopped).
    bool isActive() const { return needsStopping(); }

    std::function<void(const ServiceMessageCodexReply&)> onCodexReply;
    std::function<void(const InvestigationActivity&)> onInvestigationActivity;
    std::function<void(const QUuid&)> onDesignEnded;

    // Ends the executions left running once the tool is gone; none until the program installs one.
    void setReaper(std::shared_ptr<OwnedProcessReaping> reaper) { reaper_ = std::move(reaper); }

    // The user the service works for and how its relay reaches the backend; a running tool of
    // another scope is stopped with the reason first, and made to end its work if it will not stop.
    QCoro::Task<void> bind(std::optional<CodebaseServiceScope> scope,
                           std::shared_ptr<const WorkerRelayTransport> transport, ServiceCommandStopReason reason);
    QCoro::Task<void> start();
    // Returns once the tool runs; throws CodebaseServiceError.
    QCoro::Task<void> ensureRunning();
    QCoro::Task<void> refreshOrigin();
    QCoro::Task<StopOutcome> stop(ServiceCommandStopReason reason, bool manual);
    // Closes the connection at once, gives the tool the time to exit on the end of its input that a
    // stop gives it (then SIGTERM, then SIGKILL), then reaps what it ran.
    QCoro::Task<void> endWork();
    void endDesign(const QUuid& designID);
    // A chat or draft session changed its design (attached its run, say); only a prepared design
    // is in the table.
    void updateDesign(const CodebaseDesignSession& session);

    // One command to the running tool; throws CodebaseServiceError or passes other failures on.
    QCoro::Task<ServiceMessage> request(ServiceCommand command);
    QCoro::Task<PreparedDesign> prepare(QUuid designID, SessionSummaryPurpose purpose, QString folder,
                                        std::optional<QString> codexPath, QString label);
    QCoro::Task<CheckoutInspection> inspectCheckout(QString folder) override;
    QCoro::Task<CodexCheck> checkCodex(std::optional<QString> path) override;
    // Never throws: the local session ends whatever the tool answers.
    QCoro::Task<void> releaseRun(QUuid designID, ServiceCommandReleaseRunReason reason);

    // The folder the tool keeps the scope's data in.
    QString dataRoot(const CodebaseServiceScope& scope) const;

signals:
    void phaseChanged();
    void problemChanged();
    void manuallyStoppedChanged();
    void designsChanged();
    void diagnosticsChanged();
    void recoveredAttemptsChanged();
    void isDrainingChanged();
    void hasActiveDesignsChanged(bool active);
    void startFinished();

private:
    QCoro::Task<void> launch();
    std::shared_ptr<ServiceConnection> connect(const BundledCLI& tool, const QString& instance);
    QCoro::Task<void> handshake(std::shared_ptr<ServiceConnection> connection, QString instance,
                                std::optional<QString> toolVersion);
    QCoro::Task<void> reject(std::shared_ptr<ServiceConnection> connection, QString message);
    QCoro::Task<StopOutcome> stopConnection(ServiceCommandStopReason reason);
    QCoro::Task<void> reap(std::vector<OwnedExecution> executions);
    QCoro::Task<PreparedDesign> finishPrepare(QUuid designID, ServiceCommandPrepare command);
    std::shared_ptr<LocalWork::Lease> leaseFor(const QUuid& designID);
    PreparedDesign recordPrepared(const ServiceMessagePrepared& prepared, const std::shared_ptr<LocalWork::Lease>& lease);
    void handle(const ServiceConnection::Event& event, const QString& instance);
    void handle(const ServiceMessage& message);
    void handleClosed();
    void handleExecution(const ServiceMessageExecution& execution);
    void handleSession(const ServiceMessageSession& session);
    void appendDiagnostic(const QString& line);
    void killTool();
    void resetConnectionState();
    void setPhase(Phase phase);
    void setProblem(std::optional<CodebaseServiceError> problem);
    void setDesigns(std::map<QUuid, CodebaseDesignSession> designs);
    void endLease(const std::shared_ptr<LocalWork::Lease>& lease);

    Setup setup_;
    std::shared_ptr<OwnedProcessReaping> reaper_;
    Phase phase_ = Phase::stopped;
    std::optional<CodebaseServiceError> problem_;
    bool manuallyStopped_ = false;
    std::map<QUuid, CodebaseDesignSession> designs_;
    std::vector<QString> diagnostics_;
    std::vector<OwnedExecution> ownedExecutions_;
    int recoveredAttempts_ = 0;
    bool isDraining_ = false;
    std::optional<CodebaseServiceScope> scope_;
    std::shared_ptr<const WorkerRelayTransport> transport_;
    qint64 generation_ = 0;
    std::shared_ptr<ServiceChannel> channel_;
    std::shared_ptr<ServiceConnection> connection_;
    std::optional<QString> connectionInstance_;
    QMetaObject::Connection pump_;
    // A start in flight: later callers wait for startFinished instead of launching again.
    bool starting_ = false;
    std::map<QUuid, std::shared_ptr<LocalWork::Lease>> leases_;
    bool expectingClose_ = false;
};

} // namespace keldra
