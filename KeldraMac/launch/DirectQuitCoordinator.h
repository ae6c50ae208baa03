#pragma once

#include "codebase/protocol/ServiceCommandStopReason.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace keldra {

// The codebase service as quitting sees it.
class QuitManagedService {
public:
    enum class StopResult { stopped, nothingToStop, timedOut };
    virtual ~QuitManagedService() = default;
    virtual bool isActive() const = 0;
    virtual QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser) = 0;
    virtual QCoro::Task<void> endWork() = 0;
};

// A downloaded update that installs at quit and must wait for local work.
class QuitUpdateWait {
public:
    virtual ~QuitUpdateWait() = default;
    virtual bool shouldDrainBeforeQuit() const = 0;
    virtual QCoro::Task<bool> drainBeforeQuit() = 0;
};

// The notebook sandboxes.
class QuitSandcell {
public:
    virtual ~QuitSandcell() = default;
    virtual bool hasOpenNotebooks() const = 0;
    virtual QCoro::Task<void> shutdown(std::chrono::milliseconds limit) = 0;
};

// Decides whether the program may end at once; when work runs outside its memory (the codebase
// service, notebook sandboxes, an update waiting on local work) it ends that work in order first
// and replies once. Main thread only.
class DirectQuitCoordinator {
public:
    enum class Answer { terminateNow, terminateLater };
    enum class StuckServiceChoice { cancelQuit, endOwnedProcesses };
    using Reply = std::function<void(bool terminate)>;

    static constexpr std::chrono::milliseconds notebookShutdownLimit{5000};

    static DirectQuitCoordinator& shared();
    DirectQuitCoordinator(QuitManagedService& service, QuitUpdateWait& updater, QuitSandcell* notebooks);

    // Asked when the codebase service does not stop; the shared instance shows an alert through
    // the function the views install (keeping the program open when none is installed).
    std::function<QCoro::Task<StuckServiceChoice>()> chooseWhenStuck;

    bool isQuitting() const { return isQuitting_; }
    Answer shouldTerminate(Reply reply);
    // The application's request to end: it ends the event loop now or when the work has ended.
    static void requestTermination();
    QCoro::Task<void> quit(Reply reply);

private:
    bool workRemains() const;

    QuitManagedService& service_;
    QuitUpdateWait& updater_;
    QuitSandcell* notebooks_;
    bool isQuitting_ = false;
};

} // namespace keldra
