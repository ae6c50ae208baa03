/*
 * Runs one detached loop that turns the asset table's builds into calls on the sync manager and
 * the Sandcell service. start() launches loop(), which runs one watch() at a time on the open
 * database and pauses before looking again. watch() passes each observed map of builds to apply(),
 * which compares it with serving_ and calls serve() or endServing() for the differences. Each loop
 * keeps its own shared stop source, so a stopped loop can still read its state after a restart or
 * after the watcher is gone.
 */
#include "notebooks/NotebookBuildWatcher.h"

#include "api/models/WorkSummary.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "logging/RemoteLog.h"
#include "notebooks/SandcellService.h"
#include "storage/AppDatabase.h"
#include "storage/RowReader.h"
#include "storage/ValueObservation.h"
#include "sync/DatabaseSwitchWatch.h"
#include "sync/ShapeSyncManager.h"

#include <QPointer>

#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

using BuildsObservation = ValueObservation<NotebookBuildWatcher::Builds>;

// A build in another state than waiting or running drops out of the fetched map, which is what
// makes apply() end it.
bool buildIsUnderWay(const std::optional<QString>& workSummary)
{
    const std::optional<WorkSummary> summary = WorkSummary::fromColumn(workSummary);
    if (!summary || !summary->notebookBuild)
        return false;
    const WorkSummary::BuildState state = summary->notebookBuild->state;
    return state == WorkSummary::BuildState::waiting || state == WorkSummary::BuildState::running;
}

void logWatchStopped(const std::exception_ptr& failure)
{
    if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
        log->logFields(RemoteLog::Level::warning, QStringLiteral("Build watch stopped"), QStringLiteral("Notebook"),
                       {{QStringLiteral("error"), describe(failure)}});
}

} // namespace

NotebookBuildWatcher& NotebookBuildWatcher::shared()
{
    // Lives as long as the process, like the service it serves.
    static NotebookBuildWatcher* watcher = new NotebookBuildWatcher(SandcellService::shared());
    return *watcher;
}

NotebookBuildWatcher::NotebookBuildWatcher(SandcellService& service, ShapePause pause)
    : service_(service), pause_(std::move(pause))
{
}

NotebookBuildWatcher::~NotebookBuildWatcher()
{
    // The detached loop holds its own reference to the stop source. Builds still in serving_ are
    // not ended here.
    if (task_)
        task_->request_stop();
}

void NotebookBuildWatcher::start(Dependencies deps)
{
    if (const auto running = std::exchange(task_, nullptr))
        running->request_stop();
    // serving_ is emptied before the builds are ended, so the new watch's first result serves
    // again each build still under way.
    for (const auto& [id, title] : std::exchange(serving_, {}))
        endServing(id, deps);
    task_ = std::make_shared<std::stop_source>();
    detach(this, [this, deps = std::move(deps), stop = task_](Bound bound) -> QCoro::Task<void> {
        co_await loop(bound, deps, stop);
    }, QStringLiteral("NotebookBuildWatcher"));
}

QCoro::Task<void> NotebookBuildWatcher::loop(Bound bound, Dependencies deps, std::shared_ptr<std::stop_source> stop)
{
    while (!stop->stop_requested()) {
        // Without a sync manager or an open database the watch is skipped and only the pause runs.
        if (std::shared_ptr<AppDatabase> database = deps.sync ? deps.sync->database() : nullptr)
            co_await bound(watch(deps, std::move(database), stop));
        if (stop->stop_requested())
            co_return;
        // Also reached after a watch that failed or lost its database, so the pause keeps a
        // failing observation from being retried in a tight loop.
        auto pausing = pause_(lookAgainAfter, stop->get_token());
        co_await bound(std::move(pausing));
    }
}

QCoro::Task<void> NotebookBuildWatcher::watch(Dependencies deps, std::shared_ptr<AppDatabase> database,
                                              std::shared_ptr<std::stop_source> stop)
{
    auto observation = std::make_shared<BuildsObservation>(database->dbQueue(), &NotebookBuildWatcher::fetchBuilds,
                                                           ObservationOptions{true});
    // The frame may outlive the watcher until it resumes: a sign-out meanwhile reaches only the
    // observation. guard kept: the stop callback and the database switch run it, not an await
    const auto end = [watcher = QPointer(this), observation] {
        observation->cancel();
        if (watcher)
            watcher->watching_ = false;
    };
    // std::stop_callback runs end inside its constructor if a stop was requested already, and
    // unregisters when this frame ends.
    const std::stop_callback stopping(stop->get_token(), end);
    const DatabaseSwitchWatch switching(*deps.sync, database, end);
    watching_ = true;
    const Bound bound(this);
    while (true) {
        std::shared_ptr<const Builds> builds;
        std::exception_ptr failure;
        // An error lands in failure instead of leaving as an exception, so the loop ends normally
        // and watching_ is still reset.
        co_await bound(keepingFailure(nextObservedValue(observation, builds), failure));
        if (failure)
            logWatchStopped(failure);
        // Only this watch ends here: loop() decides whether another begins, and serving_ stays as
        // it is until a later result.
        if (failure || !builds || stop->stop_requested())
            break;
        apply(*builds, deps, database);
    }
    watching_ = false;
}

NotebookBuildWatcher::Builds NotebookBuildWatcher::fetchBuilds(SQLite::Database& db)
{
    // LIKE only narrows the rows to those whose text mentions the key; buildIsUnderWay() decides
    // from the parsed value.
    SQLite::Statement query(db, "SELECT id, title, workSummary FROM asset\n"
                                "WHERE deletedAt IS NULL AND workSummary LIKE '%notebookBuild%'");
    const RowReader row(query);
    Builds builds;
    while (query.executeStep()) {
        const std::optional<QString> title = row.optionalText("title");
        if (title && buildIsUnderWay(row.optionalText("workSummary")))
            builds[row.text("id")] = *title;
    }
    return builds;
}

void NotebookBuildWatcher::apply(const Builds& builds, const Dependencies& deps,
                                 const std::shared_ptr<AppDatabase>& database)
{
    // An id already served is passed over even if its title changed, so serving_ keeps the title
    // it was opened with.
    for (const auto& [id, title] : builds) {
        if (!serving_.contains(id))
            serve(id, title, deps, database);
    }
    for (auto served = serving_.begin(); served != serving_.end();) {
        if (builds.contains(served->first)) {
            ++served;
            continue;
        }
        // The id is copied because erase() destroys the key, and the entry goes first so that
        // serving() no longer lists the build when the service is told.
        const QString id = served->first;
        served = serving_.erase(served);
        endServing(id, deps);
    }
}

void NotebookBuildWatcher::serve(const QString& id, const QString& title, const Dependencies& deps,
                                 const std::shared_ptr<AppDatabase>& database)
{
    serving_[id] = title;
    deps.sync->startNotebookSync(id);
    // A build the service already counts is recorded and synced, but not opened a second time.
    if (service_.building().contains(id))
        return;
    QSet<QString> building = service_.building();
    building.insert(id);
    service_.setBuilding(std::move(building));
    service_.openNotebook(id, title, deps.client, database->dbQueue());
    if (service_.hasHost())
        service_.setHostBusy(id, true);
}

void NotebookBuildWatcher::endServing(const QString& id, const Dependencies& deps)
{
    // A notebook on screen still needs its rows, so its sync goes on; the service hears of the
    // build's end either way.
    if (deps.sync && !service_.onScreen().contains(id))
        deps.sync->stopNotebookSync(id);
    service_.buildEnded(id);
}

} // namespace keldra
