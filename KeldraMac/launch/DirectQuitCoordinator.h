#pragma once

#include "codebase/protocol/ServiceCommandStopReason.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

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
    // A quit from the system (SIGTERM at a desktop log-out) cannot be cancelled and nobody is there
    // to answer: a stuck service has its work ended, and the program ends within the grace.
    enum class Origin { user, system };
    using Reply = std::function<void(bool terminate)>;

    static constexpr std::chrono::milliseconds notebookShutdownLimit{5000};

    static DirectQuitCoordinator& shared();
    DirectQuitCoordinator(QuitManagedService& service, QuitUpdateWait& updater, QuitSandcell* notebooks);

    // Asked when the codebase service does not stop; the shared instance shows an alert through
    // the function the views install (keeping the program open when none is installed).
    std::function<QCoro::Task<StuckServiceChoice>()> chooseWhenStuck;

    // How long a quit from the system may take before it replies whatever still runs: well inside
    // the 90 seconds systemd gives a stopping session before it kills what is left.
    std::chrono::milliseconds systemQuitGrace{std::chrono::seconds(20)};

    bool isQuitting() const { return isQuitting_; }
    Answer shouldTerminate(Reply reply, Origin origin = Origin::user);
    // The application's request to end: it ends the event loop now or when the work has ended.
    static void requestTermination(Origin origin = Origin::user);
    QCoro::Task<void> quit(Reply reply);

private:
    bool workRemains() const;
    void startSystemGrace();

    QuitManagedService& service_;
    QuitUpdateWait& updater_;
    QuitSandcell* notebooks_;
    bool isQuitting_ = false;
    bool fromSystem_ = false;
    // The running sequence's reply, emptied once given: the sequence and the system's grace race for it.
    std::shared_ptr<Reply> pendingReply_;
};

} // namespace keldra
