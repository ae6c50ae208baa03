#pragma once

#include "sandcell/CellSnapshots.h"
#include "sandcell/KernelHost.h"
#include "sandcell/NotebookRunAPI.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace sandcell {

// Claims a notebook's queued runs and executes them on its kernel until stopped.
class NotebookRunLoop {
public:
    enum class InterruptResult { failed, nothingRunning, stopped, restarted };

    // What a loop is made with; it only stores them. The callbacks are called on the main thread.
    struct Parameters {
        QString assetId;
        QString deviceId;
        std::shared_ptr<NotebookRunAPI> api;
        KernelSessionInfo kernel;
        std::function<QCoro::Task<std::vector<DataCellSnapshot>>()> dataCells;
        std::function<QCoro::Task<std::vector<FileCellSnapshot>>()> fileCells;
        std::chrono::milliseconds heartbeatInterval{10000};
        std::chrono::milliseconds pollInterval{2000};
        // With the end reason, after the loop ended its backend session itself ("restart" after a
        // cell restarted the kernel, "restartRunAll" before a run of all cells).
        std::function<void(QString reason)> onSessionEnded;
        // A claimed run none of whose code reached the kernel, because the kernel was lost or the
        // loop was taken out of service first: the loop neither carries it out nor finishes it, and
        // the next session's loop is to adopt it. May be empty: such a run then ends "interrupted".
        std::function<void(RunClaim)> onRunHandedOver;
        // After each run, with the session's channel; may be empty.
        std::function<QCoro::Task<void>(std::shared_ptr<KernelChannel>)> afterRun;
        // The width charts are rendered at, in points.
        std::function<int()> chartWidth;
        // The clock the poll and heartbeat waits count on, one that goes on while the machine
        // sleeps, and a sleep on it that ends early when the token stops. Empty: the library's own.
        std::function<std::chrono::nanoseconds()> now;
        std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)> sleep;
    };

    virtual ~NotebookRunLoop() = default;

    // Runs until the token stops; then throws CancelledError.
    virtual QCoro::Task<void> run(std::stop_token stop) = 0;
    virtual void nudge() = 0;
    // A run another session's loop claimed and handed over: performed before anything is claimed,
    // and never handed over again.
    virtual void adopt(RunClaim claim) = 0;
    virtual QCoro::Task<InterruptResult> interrupt() = 0;
    // Takes the loop out of service: ends its backend session, and it opens no other and claims
    // nothing more.
    virtual QCoro::Task<void> endSession(const QString& reason) = 0;
    // Reports a run in progress interrupted and ends the backend session; a triggered token aborts
    // the reply in flight. Does not throw.
    virtual QCoro::Task<void> endForShutdown(const QString& reason, std::stop_token stop) = 0;
};

} // namespace sandcell
