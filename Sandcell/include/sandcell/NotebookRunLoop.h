#pragma once

#include <QCoroTask>
#include <QString>

#include <stop_token>

namespace sandcell {

// Claims a notebook's queued runs and executes them on its kernel until stopped.
class NotebookRunLoop {
public:
    enum class InterruptResult { failed, nothingRunning, stopped, restarted };

    virtual ~NotebookRunLoop() = default;

    // Runs until the token stops; then throws CancelledError.
    virtual QCoro::Task<void> run(std::stop_token stop) = 0;
    virtual void nudge() = 0;
    virtual QCoro::Task<InterruptResult> interrupt() = 0;
    virtual QCoro::Task<void> endSession(const QString& reason) = 0;
    // Reports a run in progress interrupted and ends the backend session; a triggered token aborts
    // the reply in flight. Does not throw.
    virtual QCoro::Task<void> endForShutdown(const QString& reason, std::stop_token stop) = 0;
};

} // namespace sandcell
