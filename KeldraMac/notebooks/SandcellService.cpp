/*
 * Runs notebook Python from setup to shutdown and reports its state to notebooks and chat. launch
 * comes first: it creates the provisioner and the kernel host that later calls rely on. Their
 * callbacks are posted to this object's thread before they touch its state. The setup state and
 * the per-notebook sets are written through setters that signal only real changes, and shutdown
 * waits on such a signal for starts to end. A run handed over from a lost session waits in
 * handedOver_ until a loop adopts it or it is finished as interrupted.
 */
#include "notebooks/SandcellService.h"

#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/PlatformWords.h"
#include "logging/RemoteLog.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/TrackedSessionsAPI.h"
#include "platform/FileManager.h"

#include <QMetaObject>
#include <QPointer>
#include <QPromise>

#include <QCoroFuture>
#include <QCoroSignal>

#include <variant>

namespace keldra {

namespace {

using Provisioner = sandcell::RuntimeProvisioner;

const QString& noRuntimeReason()
{
    static const QString reason = QStringLiteral("This build has no notebook runtime.");
    return reason;
}

void logNotebookWarning(const QString& message, const std::exception_ptr& error)
{
    const QString reason = describe(error);
    qWarning().noquote() << "[SandcellService]" << message << "-" << reason;
    // The remote log is optional; without a current one the warning goes to the local log alone.
    if (const auto log = RemoteLog::current())
        log->logFields(RemoteLog::Level::warning, message, QStringLiteral("Notebook"), {{QStringLiteral("error"), reason}});
}

// A run no loop will carry out; the answer and a failure are dropped, as a loop's finish does.
QCoro::Task<void> finishInterrupted(std::shared_ptr<sandcell::NotebookRunAPI> api, sandcell::RunClaim claim)
{
    // The API and the claim are taken by value, so the task owns them even after the entry they
    // came from is erased.
    try {
        co_await api->finish(claim.runId, claim.attemptId, QStringLiteral("interrupted"));
    } catch (...) {
    }
}

// Runs on the service's thread whatever thread asks, unless the service is gone by then.
void onMainThread(QPointer<SandcellService> service, std::function<void(SandcellService&)> work)
{
    // The call is queued even when made on the service's own thread, so the work never runs inside
    // the callback that posted it. The pointer is checked again when the work runs, because the
    // service may have been destroyed in between.
    QMetaObject::invokeMethod(
        service.data(),
        [service, work = std::move(work)] {
            if (service)
                work(*service);
        },
        Qt::QueuedConnection);
}

template <class T>
bool storeChanged(T& field, T value)
{
    // Callers emit signals on a true answer, so writing an equal value has to return false or
    // listeners would be told of changes that did not happen.
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

// Ready matches no branch and would leave the default state; pythonState calls this only for the
// other alternatives.
NotebookPythonState stateOfSetup(const Provisioner::State& setup)
{
    using Kind = NotebookPythonState::Kind;
    NotebookPythonState state;
    if (const auto* needs = std::get_if<Provisioner::NeedsSetup>(&setup)) {
        state.kind = Kind::needsSetup;
        state.downloadBytes = needs->downloadBytes;
    } else if (const auto* working = std::get_if<Provisioner::Working>(&setup)) {
        state.kind = Kind::settingUp;
        state.phase = working->phase;
        state.completedBytes = working->completedBytes;
        state.totalBytes = working->totalBytes;
    } else if (const auto* failed = std::get_if<Provisioner::Failed>(&setup)) {
        state.kind = Kind::setupFailed;
        state.message = PlatformWords::local(failed->message);
    } else if (const auto* unsupported = std::get_if<Provisioner::Unsupported>(&setup)) {
        state.kind = Kind::unsupported;
        state.message = PlatformWords::local(unsupported->reason);
    }
    return state;
}

// Only a ready runtime boots machines; a failed setup's fallback does not. Asked on the host's
// thread: it reads the provisioner alone.
QCoro::Task<std::optional<sandcell::PreparedRuntime>> readyRuntime(std::shared_ptr<Provisioner> provisioner)
{
    std::optional<sandcell::PreparedRuntime> runtime;
    // The state is held in a local so that the pointer from get_if stays valid while the runtime
    // is copied out.
    const Provisioner::State state = provisioner->state();
    if (const auto* ready = std::get_if<Provisioner::Ready>(&state))
        runtime = ready->runtime;
    co_return runtime;
}

} // namespace

SandcellService& SandcellService::shared()
{
    // Made on first use and never deleted, so it is not torn down among the static objects at
    // exit.
    static SandcellService* service = [] {
        auto* made = new SandcellService;
        made->setSetupStore(NotebookSetupStore::shared());
        return made;
    }();
    return *service;
}

void SandcellService::setSetupStore(NotebookSetupStore& store)
{
    // The previous store is disconnected first; otherwise its folder changes would go on
    // triggering republishShownFolders.
    if (setupStore_)
        disconnect(setupStore_, nullptr, this, nullptr);
    setupStore_ = &store;
    connect(&store, &NotebookSetupStore::sharedFoldersChanged, this, &SandcellService::republishShownFolders);
}

NotebookSetupStore& SandcellService::setupStore() const
{
    return setupStore_ ? *setupStore_ : NotebookSetupStore::shared();
}

void SandcellService::launch()
{
    // A second call does nothing, so the provisioner, the host and their callbacks are set up at
    // most once.
    if (launched_)
        return;
    launched_ = true;
    const std::optional<QString> manifest = runtime_.manifestPath ? runtime_.manifestPath() : std::nullopt;
    // An empty factory counts as missing. All of them are checked before anything is created, so
    // no later step calls an empty function.
    if (!manifest || !runtime_.makeProvisioner || !runtime_.makeHost || !runtime_.makeRunLoop
        || !runtime_.setupPackages) {
        // endStaleSessions reads this flag, so its answer depends on launch having run.
        buildHasRuntime_ = false;
        setSetup(Provisioner::Unsupported{noRuntimeReason()});
        return;
    }
    createSandbox(*manifest);
}

void SandcellService::endStaleSessions(std::shared_ptr<APIClient> client)
{
    // A build without a runtime leaves the record to the next one that has it.
    if (!buildHasRuntime_)
        return;
    TrackedSessionsAPI::endStaleSessions(defaults(), std::move(client));
}

Defaults& SandcellService::defaults() const
{
    return defaults_ ? *defaults_ : Defaults::shared();
}

void SandcellService::createSandbox(const QString& manifestPath)
{
    // The thrown text becomes the reason shown to the user. host_ stays unset after a failure, and
    // code that uses the host has to allow for that.
    try {
        provisioner_ = runtime_.makeProvisioner(manifestPath);
    } catch (...) {
        setSetup(Provisioner::Unsupported{describe(std::current_exception())});
        return;
    }
    const QPointer<SandcellService> self(this);
    // The runtime callback holds the provisioner and not the service, since it is called on the
    // host's thread. The stop callback carries a guarded pointer and posts sessionEnded to the
    // service's thread.
    host_ = runtime_.makeHost([provisioner = provisioner_]() { return readyRuntime(provisioner); },
                              [self](QString id, sandcell::SessionEndReason reason) {
                                  onMainThread(self, [id, reason](SandcellService& s) { s.sessionEnded(id, reason); });
                              });
    followProvisioner();
}

void SandcellService::followProvisioner()
{
    // Queued, so observing and sweeping start only after launch has returned to the event loop.
    // With this object as context, the call is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            provisioner_->observe([self = QPointer<SandcellService>(this)](Provisioner::State state) {
                onMainThread(self, [state = std::move(state)](SandcellService& s) { s.provisionerStateChanged(state); });
            });
            detach([this] { return sweepHost(); }, QStringLiteral("SandcellService"));
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> SandcellService::sweepHost()
{
    // The local pointer keeps the host alive while the sweep is suspended.
    const std::shared_ptr<sandcell::KernelHost> host = host_;
    try {
        co_await host->sweepAtLaunch();
    } catch (...) {
        logNotebookWarning(QStringLiteral("Runtime sweep failed"), std::current_exception());
    }
}

void SandcellService::provisionerStateChanged(const ProvisionerState& state)
{
    setSetup(state);
    if (!std::holds_alternative<Provisioner::Ready>(state))
        return;
    // The loop goes over a copy, so a change to building_ during startSession can't upset it.
    // Notebooks that already have a loop are skipped, which avoids a second session for them.
    for (const QString& id : QSet<QString>(building_)) {
        if (!loops_.contains(id))
            startSession(id);
    }
}

QCoro::Task<void> SandcellService::runSetup()
{
    const std::shared_ptr<Provisioner> provisioner = provisioner_;
    if (!provisioner)
        co_return;
    try {
        // Sessions start only when this returns without throwing. A failure is logged and ends the
        // task, leaving the open notebooks without a start from here.
        co_await provisioner->ensureReady();
    } catch (...) {
        logNotebookWarning(QStringLiteral("Runtime setup failed"), std::current_exception());
        co_return;
    }
    // keys() returns a separate list, so open_ may change while sessions are being started.
    for (const QString& id : open_.keys())
        startSession(id);
}

LocalPythonStatus SandcellService::chatPythonStatus() const
{
    const auto notReady = [](const char* reason, QString fix) {
        return LocalPythonStatus{false, QString::fromLatin1(reason), std::move(fix)};
    };
    if (std::holds_alternative<Provisioner::Ready>(setup_))
        return LocalPythonStatus{true, std::nullopt, std::nullopt};
    if (std::holds_alternative<Provisioner::NeedsSetup>(setup_))
        return notReady("python_not_set_up", QStringLiteral("Set up Python in Settings \u203A Setup to run Python in chat."));
    if (std::holds_alternative<Provisioner::Working>(setup_))
        return notReady("python_setting_up",
                        PlatformWords::local(QStringLiteral("Python is still being set up on this Mac. Try again when it is done.")));
    if (const auto* failed = std::get_if<Provisioner::Failed>(&setup_))
        return notReady("python_setup_failed", QStringLiteral("Python setup stopped (") + PlatformWords::local(failed->message)
                                                   + QStringLiteral("). Retry it in Settings \u203A Setup."));
    // Unsupported is the one alternative left at this point. Another alternative added to the
    // state needs its own branch above, or std::get throws here.
    const auto& unsupported = std::get<Provisioner::Unsupported>(setup_);
    return notReady("python_unsupported", PlatformWords::local(QStringLiteral("Python can't run on this Mac: ") + unsupported.reason));
}

NotebookPythonState SandcellService::pythonState(const QString& notebookId) const
{
    using Kind = NotebookPythonState::Kind;
    if (!std::holds_alternative<Provisioner::Ready>(setup_))
        return stateOfSetup(setup_);
    NotebookPythonState state;
    // The order sets what is shown: an error hides everything else, then installing, then running.
    // A notebook in both runningNotebooks_ and starting_ is not shown as running until its start
    // is over, and one that is starting without installing keeps the default state.
    if (const auto error = sessionErrors_.constFind(notebookId); error != sessionErrors_.constEnd()) {
        state.kind = Kind::sessionFailed;
        state.message = *error;
    } else if (starting_.contains(notebookId) && installing_.contains(notebookId)) {
        state.kind = Kind::installing;
        state.packages = installing_.value(notebookId);
    } else if (runningNotebooks_.contains(notebookId) && !starting_.contains(notebookId)) {
        state.kind = Kind::running;
    }
    return state;
}

bool SandcellService::hasOpenNotebooks() const
{
    // Starts under way, waiting runs and machines the host still runs count as open too, even when
    // no loop exists for them.
    return !loops_.empty() || !starting_.isEmpty() || !handedOver_.isEmpty()
        || (host_ && !host_->running().empty());
}

// A start under way at quit stops its own machine once booted (runSession); the quit waits for it.
QCoro::Task<void> SandcellService::shutdown(std::chrono::milliseconds limit)
{
    // While this is set, passHandedOver ends a waiting run and starts no session for it.
    shuttingDown_ = true;
    // The entries are copied out before the maps are cleared and before the first wait, so
    // whatever runs during the waits finds no loop or open notebook to act on.
    const QList<LoopEntry> taken = loops_.values();
    const QList<HandedOverRun> waiting = handedOver_.values();
    loops_.clear();
    handedOver_.clear();
    open_.clear();
    // The loops get their time to end properly first. Only then are their tasks told to stop and
    // the machines shut down, since ending a loop may still need its session.
    co_await endLoopsWithin(taken, waiting, limit);
    for (const LoopEntry& entry : taken)
        entry.task->request_stop();
    if (const std::shared_ptr<sandcell::KernelHost> host = host_)
        co_await host->stopAll(sandcell::SessionEndReason::quit);
    // Starts are waited for last, after stopAll, because a machine still booting then is stopped
    // by its own start.
    co_await startsFinished();
    // A sign-out shuts down too, and the next account's notebooks start again.
    shuttingDown_ = false;
}

void SandcellService::runHandedOver(const QString& notebookId, const std::shared_ptr<sandcell::KernelChannel>& from,
                                    HandedOverRun run)
{
    // The run is stored before any decision, so both this path and the later end of the old
    // session find it in handedOver_.
    handedOver_.insert(notebookId, std::move(run));
    // The lost session's loop still in service: its session's end passes the run on.
    if (const auto entry = loops_.constFind(notebookId); entry != loops_.constEnd() && entry->channel == from)
        return;
    passHandedOver(notebookId);
}

void SandcellService::passHandedOver(const QString& notebookId)
{
    const auto run = handedOver_.find(notebookId);
    if (run == handedOver_.end())
        return;
    // There are three outcomes: a loop in service adopts the run, an open notebook gets a new
    // session while the run stays waiting, and otherwise the run is finished as interrupted.
    if (const auto entry = loops_.constFind(notebookId); entry != loops_.constEnd()) {
        // adopt comes before erase because the claim lives in the entry being erased.
        entry->loop->adopt(run->claim);
        handedOver_.erase(run);
    } else if (!shuttingDown_ && host_ && open_.contains(notebookId)) {
        startSession(notebookId);
    } else {
        endHandedOver(notebookId);
    }
}

void SandcellService::endHandedOver(const QString& notebookId)
{
    const auto run = handedOver_.find(notebookId);
    if (run == handedOver_.end())
        return;
    detach([api = run->api, claim = run->claim] { return finishInterrupted(api, claim); }, QStringLiteral("SandcellService"));
    handedOver_.erase(run);
}

QCoro::Task<void> SandcellService::startsFinished()
{
    // The signal also fires for changes to the other per-notebook sets, so the condition is tested
    // again after each one.
    while (!starting_.isEmpty())
        co_await qCoro(this, &SandcellService::notebooksChanged);
}

QCoro::Task<void> SandcellService::endLoopsWithin(const QList<LoopEntry>& loops, const QList<HandedOverRun>& runs,
                                                  std::chrono::milliseconds limit)
{
    // With nothing to end, no task would count down to zero and the wait would last the full
    // limit.
    if (loops.isEmpty() && runs.isEmpty())
        co_return;
    // Whichever ends first, every loop's end or the limit, ends the wait; the limit also stops
    // the ends still in flight.
    struct Race {
        QPromise<void> done;
        std::stop_source ends;
        std::stop_source timer;
        qsizetype remaining = 0;
        void finish()
        {
            // finish can be reached twice: stopping the timer ends its sleep early, and that task
            // then calls finish as well. The second call has to do nothing.
            if (done.future().isFinished())
                return;
            done.finish();
            ends.request_stop();
            timer.request_stop();
        }
    };
    const auto race = std::make_shared<Race>();
    race->done.start();
    // The count is complete before any task starts, so one that finishes at once can't bring it to
    // zero too soon. With one run and two loops it begins at 3, and the third end finishes the
    // race. It is a plain integer, so the tasks must all run on one thread.
    race->remaining = loops.size() + runs.size();
    for (const HandedOverRun& run : runs) {
        detach(
            [race, run]() -> QCoro::Task<void> {
                // This request takes no stop token: at the limit the wait ends, but the request
                // itself may go on.
                co_await finishInterrupted(run.api, run.claim);
                if (--race->remaining == 0)
                    race->finish();
            },
            QStringLiteral("SandcellService"));
    }
    for (const LoopEntry& entry : loops) {
        detach(
            [race, loop = entry.loop]() -> QCoro::Task<void> {
                co_await loop->endForShutdown(toRaw(sandcell::SessionEndReason::quit), race->ends.get_token());
                if (--race->remaining == 0)
                    race->finish();
            },
            QStringLiteral("SandcellService"));
    }
    detach(
        [race, limit, sleep = runtime_.sleep]() -> QCoro::Task<void> {
            // When every end comes first, finish stops this token and the sleep returns early, so
            // the timer doesn't linger until the limit.
            co_await sleep(limit, race->timer.get_token());
            race->finish();
        },
        QStringLiteral("SandcellService"));
    QFuture<void> done = race->done.future();
    co_await done;
}

void SandcellService::setSetup(ProvisionerState state)
{
    if (storeChanged(setup_, std::move(state)))
        emit setupChanged();
}

void SandcellService::notebooksWritten(bool wasActive)
{
    emit notebooksChanged();
    // Activity is derived from the stored fields, so it is compared with its value from before the
    // write. Starting a second notebook emits notebooksChanged, but not hasActiveWorkChanged if
    // work was already active.
    if (hasActiveWork() != wasActive)
        emit hasActiveWorkChanged(hasActiveWork());
}

void SandcellService::setSessionErrors(QHash<QString, QString> errors)
{
    // Read before the write; afterwards the earlier activity could no longer be told. The setters
    // below follow the same order.
    const bool wasActive = hasActiveWork();
    if (storeChanged(sessionErrors_, std::move(errors)))
        notebooksWritten(wasActive);
}

void SandcellService::setStarting(QSet<QString> ids)
{
    const bool wasActive = hasActiveWork();
    // startsFinished wakes on the signal sent from here, so a direct write to starting_ could
    // leave a shutdown waiting.
    if (storeChanged(starting_, std::move(ids)))
        notebooksWritten(wasActive);
}

void SandcellService::setRunningNotebooks(QSet<QString> ids)
{
    const bool wasActive = hasActiveWork();
    if (storeChanged(runningNotebooks_, std::move(ids)))
        notebooksWritten(wasActive);
}

void SandcellService::setStartedSetups(QHash<QString, NotebookSetup> setups)
{
    const bool wasActive = hasActiveWork();
    if (storeChanged(startedSetups_, std::move(setups)))
        notebooksWritten(wasActive);
}

void SandcellService::setInstalling(QHash<QString, QStringList> packages)
{
    const bool wasActive = hasActiveWork();
    if (storeChanged(installing_, std::move(packages)))
        notebooksWritten(wasActive);
}

void SandcellService::setExtras(QHash<QString, QStringList> packages)
{
    const bool wasActive = hasActiveWork();
    if (storeChanged(extras_, std::move(packages)))
        notebooksWritten(wasActive);
}

void SandcellService::setBuilding(QSet<QString> ids)
{
    const bool wasActive = hasActiveWork();
    // provisionerStateChanged starts a session for the notebooks in this set once the runtime is
    // ready.
    if (storeChanged(building_, std::move(ids)))
        notebooksWritten(wasActive);
}

std::optional<QString> SandcellService::notice(const QString& notebookId) const
{
    const auto found = notices_.constFind(notebookId);
    if (found == notices_.constEnd())
        return std::nullopt;
    return *found;
}

void SandcellService::setNotice(QString notebookId, QString text)
{
    // value gives an empty string for an unknown notebook, so contains is needed to tell a stored
    // empty text from no notice.
    if (notices_.value(notebookId) == text && notices_.contains(notebookId))
        return;
    notices_.insert(notebookId, text);
    emit noticesChanged(notebookId);
}

void SandcellService::dismissNotice(QString notebookId)
{
    if (notices_.remove(notebookId) > 0)
        emit noticesChanged(notebookId);
}

std::optional<QString> SandcellService::prepareWorkFolder(QString notebookId, QString title)
{
    // The default layout is made on first need, and one already in place is kept.
    if (!workFolderLayout_)
        workFolderLayout_ = NotebookWorkFolder::makeDefault();
    try {
        const QString folder = workFolderLayout_->prepare(notebookId, title);
        // prepare runs on each call, but the signal goes out only when the folder differs from the
        // one known, as on first use.
        if (workFolders_.value(notebookId) != folder) {
            workFolders_.insert(notebookId, folder);
            emit workFoldersChanged();
        }
        return folder;
    } catch (const FileSystemError& error) {
        // A folder prepared before still exists: it stays revealable, takes drops and is listed.
        setNotice(notebookId, QStringLiteral("The notebook's work folder couldn't be set up: ") + error.userMessage());
        // workFolders_ is left untouched on failure, and the notice set above carries the reason
        // to the user.
        return std::nullopt;
    }
}

} // namespace keldra
