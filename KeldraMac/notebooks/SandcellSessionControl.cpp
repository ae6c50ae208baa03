// SandcellService: opening and closing notebooks for execution and steering their Python.
#include "notebooks/SandcellService.h"

#include "core/Detached.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace keldra {

namespace {

// Steers notebooks that are open for execution: opening and closing them, reacting to run and
// build changes, interrupting, restarting, and cleaning up once the host has stopped a machine.
// The methods share open_, loops_, building_, onScreen_ and quietStops_, and new sessions go
// through startSession, which refuses a notebook that still has a loop. A loop therefore has to be
// taken out before a new start can succeed. When the host ends a session, sessionEnded clears the
// state and decides between silence, a notice and a delayed restart.
constexpr int defaultChartWidth = 720;
constexpr int chartWidthStep = 40;

// Gives no text for restart, quit and reset, so sessionEnded leaves the notice alone for them. The
// switch has no default, which lets a compiler warn when a new reason is added.
std::optional<QString> stopNotice(sandcell::SessionEndReason reason)
{
    using Reason = sandcell::SessionEndReason;
    switch (reason) {
    case Reason::idle:
        return QStringLiteral("Python stopped after 15 minutes idle; variables were cleared.");
    case Reason::evicted:
        return QStringLiteral("Python was stopped to free memory; variables were cleared.");
    case Reason::crash:
        return QStringLiteral("Python stopped unexpectedly; variables were cleared.");
    case Reason::diskFull:
        return QStringLiteral("This notebook's disk quota is full, so Python was stopped; variables were cleared. "
                              "Remove files from /work, or reset the environment, and run again.");
    case Reason::restart:
    case Reason::quit:
    case Reason::reset:
        break;
    }
    return std::nullopt;
}

} // namespace

void SandcellService::openNotebook(QString notebookId, QString title, std::shared_ptr<APIClient> client,
                                   std::shared_ptr<DatabasePool> database)
{
    // Opening again replaces the stored client and database, but a running loop keeps the ones it
    // was started with.
    open_.insert(notebookId, OpenNotebook{std::move(client), std::move(database)});
    if (!workFolders_.contains(notebookId))
        prepareWorkFolder(notebookId, title);
    publishFolders(notebookId);
    // Before setup is ready the notebook is only recorded as open. An existing loop or a start
    // under way makes startSession return without effect.
    if (std::holds_alternative<sandcell::RuntimeProvisioner::Ready>(setup_))
        startSession(notebookId);
}

void SandcellService::closeNotebook(QString notebookId)
{
    // Removed even while an agent builds, because buildEnded reads onScreen_ to decide whether the
    // close that was put off here must now be carried out.
    onScreen_.remove(notebookId);
    if (building_.contains(notebookId))
        return;
    open_.remove(notebookId);
    // The loop's session stays open with the machine; it ends when the host stops the machine.
    takeLoop(notebookId);
    endHandedOver(notebookId);
}

void SandcellService::buildEnded(QString notebookId)
{
    if (!building_.contains(notebookId))
        return;
    QSet<QString> building = building_;
    building.remove(notebookId);
    // Has to come before closeNotebook below, which returns early as long as the notebook is in
    // building_.
    setBuilding(std::move(building));
    if (!host_)
        return;
    if (onScreen_.contains(notebookId)) {
        setHostBusy(notebookId, false);
        return;
    }
    closeNotebook(notebookId);
    stopQuietly(notebookId);
}

void SandcellService::runsChanged(QString notebookId, bool active)
{
    if (active)
        activeRuns_.insert(notebookId);
    else
        activeRuns_.remove(notebookId);
    if (!host_)
        return;
    // A build keeps the machine busy between runs: with no active run but the notebook in
    // building_, the host is still told busy.
    setHostBusy(notebookId, active || building_.contains(notebookId));
    if (!active)
        return;
    // An existing loop is only nudged. Without one, for example after an idle stop, the new run is
    // what brings Python back.
    if (const auto entry = loops_.constFind(notebookId); entry != loops_.constEnd())
        entry->loop->nudge();
    else if (open_.contains(notebookId) && std::holds_alternative<sandcell::RuntimeProvisioner::Ready>(setup_))
        startSession(notebookId);
}

void SandcellService::interrupt(QString notebookId)
{
    const auto entry = loops_.constFind(notebookId);
    if (entry == loops_.constEnd())
        return;
    // The lambda holds its own reference, so the loop outlives its entry if takeLoop removes it
    // meanwhile.
    detach([loop = entry->loop]() -> QCoro::Task<void> { co_await loop->interrupt(); }, QStringLiteral("SandcellService"));
}

QCoro::Task<void> SandcellService::restartPython(QString notebookId)
{
    // The local copy keeps the host alive across the wait.
    const std::shared_ptr<sandcell::KernelHost> host = host_;
    if (!host)
        co_return;
    const Bound bound(this);
    co_await bound(host->stop(notebookId, sandcell::SessionEndReason::restart));
    // While the stop was awaited, sessionEnded may already have taken the loop; takeLoop then
    // answers nothing and the session is not ended twice. Either way the entry is gone before
    // startSession, which would otherwise refuse.
    if (const std::optional<LoopEntry> entry = takeLoop(notebookId))
        co_await bound(entry->loop->endSession(QStringLiteral("restart")));
    QSet<QString> running = runningNotebooks_;
    running.remove(notebookId);
    setRunningNotebooks(std::move(running));
    if (open_.contains(notebookId))
        startSession(notebookId);
}

bool SandcellService::needsRestart(const QString& notebookId, const NotebookSetup& setup) const
{
    const auto started = startedSetups_.constFind(notebookId);
    // A notebook without a recorded setup answers false, as does one that is not running.
    return runningNotebooks_.contains(notebookId) && started != startedSetups_.constEnd() && *started != setup;
}

int SandcellService::chartWidth(const QString& notebookId) const
{
    const double width = chartColumns_.value(notebookId, 0.0);
    // A width that is not a number, or none, is unknown; one past the integers gets the widest.
    if (!(width > 0))
        return defaultChartWidth;
    // A width of 725 gives 18.125 steps, rounded up to 19, hence 760; exactly 720 stays 720.
    const double steps = std::ceil(width / chartWidthStep);
    // Checked while still a double, since converting an out-of-range value to int is undefined.
    // The cap is 53687091 steps, or 2147483640.
    if (!(steps <= double(INT_MAX / chartWidthStep)))
        return INT_MAX / chartWidthStep * chartWidthStep;
    return int(steps) * chartWidthStep;
}

void SandcellService::sessionEnded(const QString& notebookId, sandcell::SessionEndReason reason)
{
    using Reason = sandcell::SessionEndReason;
    forgetSession(notebookId, reason);
    endLoopSession(takeLoop(notebookId), sandcell::wireText(reason));
    // A claimed run lost with the session goes on in the next one: a restart or a reset starts it at
    // once, a build after a crash a little later. After any other end, Python starts again only when
    // the user runs something, so the run ends here instead of waiting.
    const bool restartsForBuild = reason == Reason::crash && building_.contains(notebookId)
                                  && !quietStops_.contains(notebookId);
    if (reason != Reason::restart && reason != Reason::reset && !restartsForBuild)
        endHandedOver(notebookId);
    // The mark serves one stop: it is consumed here, and that stop causes neither a notice nor a
    // restart. The restartsForBuild test above has to read it before this removal.
    if (quietStops_.remove(notebookId))
        return;
    if (building_.contains(notebookId)) {
        // Quitting must not bring Python back, and resetEnvironment starts its own session. For
        // other reasons the delayed start is scheduled and the notice below is still considered.
        if (reason == Reason::quit || reason == Reason::reset)
            return;
        detach(this, [this, notebookId](Bound bound) { return restartWhileBuilding(bound, notebookId); },
               QStringLiteral("SandcellService"));
    }
    if (const std::optional<QString> notice = stopNotice(reason))
        setNotice(notebookId, *notice);
}

void SandcellService::forgetSession(const QString& notebookId, sandcell::SessionEndReason reason)
{
    QSet<QString> running = runningNotebooks_;
    running.remove(notebookId);
    setRunningNotebooks(std::move(running));
    QHash<QString, NotebookSetup> started = startedSetups_;
    started.remove(notebookId);
    setStartedSetups(std::move(started));
    // Only a reset deletes the environment, so after other ends the list of extra packages is
    // kept.
    if (reason == sandcell::SessionEndReason::reset) {
        QHash<QString, QStringList> extras = extras_;
        extras.remove(notebookId);
        setExtras(std::move(extras));
    }
}

QCoro::Task<void> SandcellService::restartWhileBuilding(Bound bound, QString notebookId)
{
    // Without back-off: a machine that keeps stopping is started again every five seconds.
    co_await bound(runtime_.sleep(std::chrono::seconds(5), std::stop_token{}));
    // The build may have ended during the sleep. If a session has started meanwhile, startSession
    // does nothing.
    if (building_.contains(notebookId))
        startSession(notebookId);
}

void SandcellService::endLoopSession(const std::optional<LoopEntry>& entry, const QString& reason)
{
    // Accepts an empty entry so that the result of takeLoop can be passed straight in. The end is
    // sent in the background, whereas restartPython waits for it.
    if (!entry)
        return;
    detach([loop = entry->loop, reason]() { return loop->endSession(reason); }, QStringLiteral("SandcellService"));
}

void SandcellService::setHostBusy(QString notebookId, bool busy)
{
    if (host_)
        host_->setBusy(notebookId, busy);
}

void SandcellService::stopQuietly(const QString& notebookId)
{
    // Marked before the stop is requested, so that sessionEnded finds the mark however soon the
    // host reports. Call only while there is a host, as buildEnded checks.
    quietStops_.insert(notebookId);
    detach([host = host_, notebookId]() { return host->stop(notebookId, sandcell::SessionEndReason::idle); },
           QStringLiteral("SandcellService"));
}

} // namespace keldra
