#pragma once

#include "codebase/GroundedDesignHosting.h"
#include "codebase/GroundedDesignRecords.h"
#include "codebase/GroundedRunState.h"
#include "sync/AssetRunObserving.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

// Runs document drafts the backend writes while this computer's codebase service answers its
// questions about a connected folder: prepares the design, starts the backend's generation,
// attaches its run, follows the asset row to its end and releases the design. One per process.
// Main thread only.
class GroundedDesignCoordinator : public QObject {
    Q_OBJECT

public:
    struct Timing {
        int reconcileAttempts = 4;
        std::chrono::milliseconds reconcileDelay{1500};
        std::chrono::milliseconds staleCheck{600000};
    };
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // The collaborators must outlive the coordinator.
    GroundedDesignCoordinator(CodebaseGenerationAPI& api, CodebaseDesignHosting& host, AssetRunObserving& observer,
                              Timing timing, QObject* parent = nullptr);
    ~GroundedDesignCoordinator() override;

    // Tests pace the reconcile pauses and stale checks with a sleep of their own.
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }

    const std::map<QUuid, GroundedRunState>& runs() const { return runs_; }
    // The newest run of the step.
    std::optional<GroundedRunState> run(const QString& stepKey) const;
    // The designs of the runs still going that read the folder.
    std::vector<QUuid> liveDesigns(const QUuid& folderID) const;

    QCoro::Task<GroundedStartResult> start(GroundedDesignInputs inputs);
    // False when the step has no running run with an asset, or the backend did not cancel it.
    QCoro::Task<bool> stop(QString stepKey);

signals:
    void runsChanged();

private:
    using Phase = GroundedRunState::Phase;

    QCoro::Task<GroundedStartResult> sendGeneration(QUuid designID, PreparedDesign prepared, GroundedDesignInputs inputs);
    QCoro::Task<GroundedStartResult> startFailed(QUuid designID, std::exception_ptr failure, GroundedDesignInputs inputs);
    QCoro::Task<GroundedStartResult> accept(QUuid designID, AssetGenerationAcknowledgment acknowledgment,
                                            GroundedDesignInputs inputs);
    QCoro::Task<GroundedStartResult> reconcile(QUuid designID, QString assetID, GroundedDesignInputs inputs);
    // One status answer of a reconcile; none goes on to the next attempt.
    QCoro::Task<std::optional<GroundedStartResult>> reconcileStep(QUuid designID, CodebaseRunStatusResponse status,
                                                                  GroundedDesignInputs inputs);
    QCoro::Task<GroundedStartResult> attach(QUuid designID, QString assetID, QString runID, QString revision,
                                            RepositoryReading reading);
    void follow(const QUuid& designID, QString assetID);
    void applyProgress(const QUuid& designID, const std::optional<WorkflowProgressData>& progress,
                       std::optional<Phase> fallback);
    void receive(const AssetRunUpdate& update, const QUuid& designID, const QString& assetID);
    QCoro::Task<void> complete(QUuid designID, QString assetID);
    void scheduleStaleCheck(const QUuid& designID, const QString& assetID);
    QCoro::Task<void> staleCheckLoop(QUuid designID, QString assetID, quint64 ticket);
    QCoro::Task<void> finish(QUuid designID, Phase phase, ServiceCommandReleaseRunReason reason);
    void finishLater(const QUuid& designID, Phase phase, ServiceCommandReleaseRunReason reason);
    void markCodebaseLost(const QUuid& designID);

    bool isLive(const QUuid& designID) const;
    void change(const QUuid& designID, const std::function<void(GroundedRunState&)>& edit);
    QCoro::Task<void> prepareAgain(QUuid designID, GroundedDesignInputs inputs);

    CodebaseGenerationAPI& api_;
    CodebaseDesignHosting& host_;
    AssetRunObserving& observer_;
    Timing timing_;
    Sleep sleep_;
    std::map<QUuid, GroundedRunState> runs_;
    std::set<QUuid> finishing_;
    // The ticket of each design's one stale-check loop; a loop whose ticket is gone ends.
    std::map<QUuid, quint64> staleChecks_;
    quint64 nextTicket_ = 0;
    std::map<QUuid, QString> workers_;
    std::vector<QUuid> order_;
    std::set<QString> observed_;
};

} // namespace keldra
