#pragma once

#include "sandcell/CellRunner.h"
#include "sandcell/NotebookRunLoop.h"
#include "sandcell/RunLoopState.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace sandcell {

// The run loop of one notebook session: claims the notebook's queued runs for this device and
// performs each one on the session's kernel, with heartbeats while it works. Lives on the main
// thread; hold it by shared pointer (its heartbeats hold it weakly).
class KernelRunLoop : public NotebookRunLoop, public std::enable_shared_from_this<KernelRunLoop> {
public:
    // How often a waiting loop looks for a nudge.
    static constexpr std::chrono::milliseconds pollSlice{100};

    static std::shared_ptr<NotebookRunLoop> make(Parameters parameters);
    explicit KernelRunLoop(Parameters parameters);
    ~KernelRunLoop() override;
    KernelRunLoop(const KernelRunLoop&) = delete;
    KernelRunLoop& operator=(const KernelRunLoop&) = delete;

    QCoro::Task<void> run(std::stop_token stop) override;
    void nudge() override;
    void adopt(RunClaim claim) override;
    QCoro::Task<InterruptResult> interrupt() override;
    QCoro::Task<void> endSession(const QString& reason) override;
    QCoro::Task<void> endForShutdown(const QString& reason, std::stop_token stop) override;

    bool isRunning() const { return state_.isRunning(); }

private:
    std::unique_ptr<QNetworkAccessManager> network_;
    RunLoopState state_;
    CellRunner runner_;
    std::stop_source heartbeat_;
    std::optional<RunClaim> adopted_;

    QCoro::Task<std::optional<RunClaim>> claimNext();
    QCoro::Task<void> pollWait(std::stop_token stop);
    // A run that may be handed over goes to the next session's loop when nothing of it reached
    // this loop's kernel.
    QCoro::Task<void> perform(RunClaim claim, bool mayHandOver);
    QCoro::Task<void> carryOut(RunClaim claim, bool mayHandOver);
    // False when the kernel of a run of all cells could not be restarted.
    QCoro::Task<bool> restartIfAsked(RunClaim claim);
    // The run's status once its entries have run: "done", "failed" or "interrupted"; none when it
    // was handed over.
    QCoro::Task<std::optional<QString>> runEntries(RunClaim claim, bool mayHandOver);
    // Hands the run over when this loop can no longer run it and someone takes it.
    bool handedOver(const RunClaim& claim);
    QCoro::Task<void> finish(RunClaim claim, QString status);
    void startHeartbeat(const RunClaim& claim);
    QCoro::Task<void> giveUpRun();
    // Holds the loop weakly and nothing of the kernel, so that a beat left waiting keeps neither.
    static QCoro::Task<void> heartbeat(std::weak_ptr<KernelRunLoop> loop, std::shared_ptr<NotebookRunAPI> api,
                                       decltype(Parameters::sleep) sleep, std::chrono::milliseconds interval,
                                       RunClaim claim, std::stop_token stop);
};

} // namespace sandcell
