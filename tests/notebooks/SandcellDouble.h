/*
 * Stands in for the provisioner, kernel host and run loop that SandcellService works with, so
 * tests can drive it without a real runtime. Tests set public fields to choose failures and
 * delays, and read others to see what was asked. useSandcellDoubles puts the provisioner and host
 * behind the runtime's factories, and launchOnDoubles starts the service on a given runtime and
 * reports it ready. Changes flow back through the provisioner's observers and the host's onStopped
 * callback.
 */
#pragma once

#include <sandcell/CancelledError.h>
#include <sandcell/KernelHost.h>
#include <sandcell/NotebookRunLoop.h>
#include <sandcell/RuntimeProvisioner.h>

#include "core/Error.h"
#include "core/Defaults.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/SandcellService.h"
#include "notebooks/SandcellRuntime.h"

#include <QCoreApplication>
#include <QFuture>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra::test {

class SandcellDoubleError : public Error {
public:
    explicit SandcellDoubleError(QString message) : message_(std::move(message)) {}
    QString userMessage() const override { return message_; }

private:
    QString message_;
};

// A provisioner whose state the test sets; reports reach observers at once.
class DoubleProvisioner : public sandcell::RuntimeProvisioner {
public:
    State current = NeedsSetup{1000};
    // When set, ensureReady reports Failed with this text and then throws it; clearing it lets the
    // next call succeed.
    std::optional<QString> setupFailure;
    int ensureCalls = 0;

    State state() const override { return current; }
    QUuid observe(std::function<void(State)> callback) override
    {
        const QUuid token = QUuid::createUuid();
        observers.emplace(token, callback);
        // A new observer is told the current state before observe returns, so it doesn't have to
        // ask for it.
        callback(current);
        return token;
    }
    void stopObserving(const QUuid& token) override { observers.erase(token); }
    QCoro::Task<sandcell::PreparedRuntime> ensureReady() override
    {
        // Counted as soon as the call is made, since a QCoro task runs at once up to its first
        // suspension.
        ++ensureCalls;
        if (setupFailure) {
            report(Failed{*setupFailure, std::nullopt});
            throw SandcellDoubleError(*setupFailure);
        }
        const Ready ready{{{QStringLiteral("1")}, QStringLiteral("/rt")}};
        // Reported before the runtime is returned, so observers see Ready before the awaiting
        // caller goes on.
        report(ready);
        co_return ready.runtime;
    }
    void report(State state)
    {
        // Stored first, so an observer that calls state() gets the new value. The loop walks the
        // map itself, so a callback must not drop its own registration.
        current = state;
        for (const auto& [token, observer] : observers)
            observer(state);
    }

    std::map<QUuid, std::function<void(State)>> observers;
};

class DoubleHost : public sandcell::KernelHost {
public:
    CurrentRuntime currentRuntime;
    // Filled in by the makeHost factory of useSandcellDoubles. It is called unchecked, so the
    // factory must have run before a live session is stopped.
    OnStopped onStopped;
    bool sweepFails = false;
    int sweeps = 0;
    std::vector<sandcell::SessionEndReason> stopAllReasons;
    std::vector<QString> live;
    // What sessions are booted with and given.
    std::vector<sandcell::KernelSessionSetup> setups;
    std::optional<QString> sessionFailure;
    bool resetFails = false;
    std::vector<std::pair<QString, bool>> busy;
    std::vector<std::pair<QString, sandcell::SessionEndReason>> stops;
    // What a session is given: none, or a kernel for a real run loop to run cells on.
    std::shared_ptr<sandcell::KernelChannel> channel;
    QString workFolder;
    // While set, a session is given only once the test finishes the future.
    std::optional<QFuture<void>> sessionGate;

    QCoro::Task<void> sweepAtLaunch() override
    {
        ++sweeps;
        if (sweepFails)
            throw SandcellDoubleError(QStringLiteral("The socket folder is not ours."));
        co_return;
    }
    void setBusy(const QString& notebookId, bool isBusy) override { busy.emplace_back(notebookId, isBusy); }
    std::vector<QString> running() const override { return live; }
    QCoro::Task<void> stop(const QString& notebookId, sandcell::SessionEndReason reason) override
    {
        // Every request is recorded, but onStopped runs only for a notebook that was live;
        // stopping one twice gives two entries in stops and one callback.
        stops.emplace_back(notebookId, reason);
        if (std::erase(live, notebookId) > 0)
            onStopped(notebookId, reason);
        co_return;
    }
    QCoro::Task<void> stopAll(sandcell::SessionEndReason reason) override
    {
        stopAllReasons.push_back(reason);
        // live is emptied before the first callback, so running() is already empty inside
        // onStopped and the loop isn't disturbed by changes to live.
        for (const QString& id : std::exchange(live, {}))
            onStopped(id, reason);
        co_return;
    }
    QCoro::Task<sandcell::KernelSessionInfo> session(const QString& notebookId, const sandcell::KernelSessionSetup& setup) override
    {
        // Recorded before the gate, so a test can see the request while it is held; sessionFailure
        // is read after the gate, so it can still be set meanwhile.
        setups.push_back(setup);
        if (sessionGate)
            co_await *sessionGate;
        if (sessionFailure)
            throw SandcellDoubleError(*sessionFailure);
        if (std::find(live.begin(), live.end(), notebookId) == live.end())
            live.push_back(notebookId);
        sandcell::KernelSessionInfo info{notebookId, channel, QStringLiteral("sha256:double"), {}, {}, {}};
        info.workFolder = workFolder;
        co_return info;
    }
    QCoro::Task<void> resetEnvironment(const QString& notebookId) override
    {
        // The session ends with the reset reason even when resetFails then makes the reset itself
        // fail.
        co_await stop(notebookId, sandcell::SessionEndReason::reset);
        if (resetFails)
            throw SandcellDoubleError(QStringLiteral("The environment is in use."));
    }
};

// A run loop whose shutdown end takes as long as the test says: at once, or until stopped.
class DoubleRunLoop : public sandcell::NotebookRunLoop {
public:
    bool endHangs = false;
    std::vector<QString> endReasons;
    bool endAborted = false;

    QCoro::Task<void> run(std::stop_token) override { co_return; }
    void nudge() override {}
    void adopt(sandcell::RunClaim) override {}
    QCoro::Task<InterruptResult> interrupt() override { co_return InterruptResult::nothingRunning; }
    QCoro::Task<void> endSession(const QString& reason) override
    {
        endReasons.push_back(reason);
        co_return;
    }
    QCoro::Task<void> endForShutdown(const QString& reason, std::stop_token stop) override
    {
        endReasons.push_back(reason);
        // Waits in 5 ms steps on the event loop, so other work goes on, until the test clears
        // endHangs or a stop is requested.
        while (endHangs && !stop.stop_requested()) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(5);
            co_await tick;
        }
        endAborted = stop.stop_requested();
    }
};

// Sets the runtime's manifest and its provisioner and host factories to hand out these doubles.
inline void useSandcellDoubles(SandcellRuntime& runtime, std::shared_ptr<DoubleProvisioner> provisioner,
                               std::shared_ptr<DoubleHost> host)
{
    runtime.manifestPath = [] { return std::optional<QString>(QStringLiteral("/manifest.json")); };
    // Each call hands out the same double, so the test's own pointer shows what the service did to
    // it.
    runtime.makeProvisioner = [provisioner](const QString&) { return provisioner; };
    runtime.makeHost = [host](sandcell::KernelHost::CurrentRuntime current, sandcell::KernelHost::OnStopped stopped) {
        host->currentRuntime = std::move(current);
        host->onStopped = std::move(stopped);
        return host;
    };
}

// Launches the service on the runtime with its own defaults, setup store and folders below
// `folder`, and reports the provisioner ready.
inline void launchOnDoubles(SandcellService& service, SandcellRuntime runtime, Defaults& defaults, NotebookSetupStore& store,
                            const QTemporaryDir& folder, DoubleProvisioner& provisioner)
{
    service.setRuntime(std::move(runtime));
    service.setDefaults(defaults);
    service.setSetupStore(store);
    service.setWorkFolderLayout(
        NotebookWorkFolder{NotebookFolders{folder.filePath("runtime/")}, folder.filePath("visible/"), nullptr});
    service.launch();
    // Lets work the launch has queued run before Ready is reported; the second round then delivers
    // what Ready sets off.
    QCoreApplication::processEvents();
    provisioner.report(sandcell::RuntimeProvisioner::Ready{{{QStringLiteral("1")}, QStringLiteral("/rt")}});
    QCoreApplication::processEvents();
}

} // namespace keldra::test
