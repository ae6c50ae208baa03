// SandcellService: starting a notebook's kernel session and its run loop, and resetting its
// environment.
#include "notebooks/SandcellService.h"

#include "api/catalog/NotebookRunAPIClient.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "notebooks/NotebookCellSnapshots.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/TrackedSessionsAPI.h"
#include "storage/DatabasePool.h"

#include <sandcell/CancelledError.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace keldra {

namespace {

using sandcell::SetupPackages;

// Brings a notebook from a start request to a running loop: startSession checks and records the
// start, runSession boots the machine and installs the setup's packages, and installLoop registers
// the loop and runs it in the background. Each long wait may see the notebook closed, so
// runSession looks at open_ again afterwards and hands a dropped start to abandonStart. The
// notebook stays in starting_ for the whole way, which keeps a second start out. Loop callbacks
// come back to the service through a guarded pointer, and the remaining functions build the
// machine's setup, word package errors and reset the environment.
struct BootedSession {
    std::optional<sandcell::KernelSessionInfo> info;
    std::exception_ptr failure;
};

// Stores the result or the exception in `booted` instead of throwing. runSession can then await
// abandonStart after a failure, which C++ does not allow inside a catch handler.
QCoro::Task<void> bootSession(std::shared_ptr<sandcell::KernelHost> host, QString notebookId,
                              sandcell::KernelSessionSetup setup, std::shared_ptr<BootedSession> booted)
{
    try {
        booted->info = co_await host->session(notebookId, setup);
    } catch (...) {
        booted->failure = std::current_exception();
    }
}

using PackageCheck = decltype(SandcellRuntime::setupPackages);

// A check that throws counts as no report.
QCoro::Task<void> checkPackages(PackageCheck check, std::shared_ptr<sandcell::KernelChannel> channel,
                                std::vector<QString> requirements, bool install,
                                std::shared_ptr<std::optional<SetupPackages::Report>> report)
{
    try {
        *report = co_await check(channel, requirements, install);
    } catch (...) {
        // An empty report tells callers that nothing was learned, so packagesChecked and afterRun
        // leave the last known extras as they are.
        report->reset();
    }
}

// Cancellation is the normal end after takeLoop requests the stop, so it is swallowed here; other
// exceptions still reach the caller.
QCoro::Task<void> runLoopUntilStopped(std::shared_ptr<sandcell::NotebookRunLoop> loop, std::stop_token stop)
{
    try {
        co_await loop->run(stop);
    } catch (const sandcell::CancelledError&) {
    }
}

// Empty lines are skipped, so a trailing newline does not yield an empty message. Text made only
// of newlines is returned unchanged.
QString sessionLastLine(const QString& error)
{
    const QStringList lines = error.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? error : lines.last();
}

// Covers the Unicode separators as well as the ASCII ones, so that packageSetupMessage does not
// carry text from a following line into the package name.
bool sessionLineBreak(QChar c)
{
    const char16_t code = c.unicode();
    return code == u'\n' || code == u'\v' || code == u'\f' || code == u'\r' || code == 0x85 || code == 0x2028
        || code == 0x2029;
}

// Reads the list that pip prints and takes its last entry as the newest: "(from versions: 1.0,
// 1.1, 2.0)" gives "2.0". A list of "none" or an absent marker gives nothing, which
// packageSetupMessage treats as an unknown package.
std::optional<QString> newestVersion(const QString& error)
{
    const QString marker = QStringLiteral("(from versions: ");
    const qsizetype start = error.indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + marker.size();
    const qsizetype close = error.indexOf(QLatin1Char(')'), from);
    // Without a closing parenthesis the length is -1, which makes mid() take everything to the end
    // of the text.
    const QStringList pieces = error.mid(from, close < 0 ? -1 : close - from).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString newest = pieces.last().trimmed();
    if (newest.isEmpty() || newest == QLatin1String("none"))
        return std::nullopt;
    return newest;
}

} // namespace

std::pair<sandcell::KernelSessionSetup, QStringList> SandcellService::kernelSessionSetup(const NotebookSetup& setup)
{
    sandcell::KernelSessionSetup session;
    QStringList missing;
    for (const NotebookSetup::Folder& folder : setup.folders) {
        if (const std::optional<QString> source = NotebookSetupStore::resolvedURL(folder))
            session.shares.push_back({folder.name, *source});
        else
            missing.append(QStringLiteral("/data/") + folder.name);
    }
    session.allowedHosts.assign(setup.hosts.begin(), setup.hosts.end());
    for (const NotebookSetup::Tunnel& tunnel : setup.tunnels)
        session.tunnels.push_back({tunnel.localPort, tunnel.host, tunnel.port});
    // cleanPath drops a trailing slash, which path() would otherwise take as the end of a
    // directory name. With it, a root of "/a/b/" becomes "/a/b" and the cache "/a/pip-cache/",
    // beside the root and not inside it.
    const QString root = QDir::cleanPath(NotebookFolders::defaultFolders().root);
    session.pipCache = QFileInfo(root).path() + QStringLiteral("/pip-cache/");
    return {std::move(session), std::move(missing)};
}

QString SandcellService::packageSetupMessage(const QStringList& missing, const QString& error)
{
    const QString phrase = QStringLiteral("No matching distribution found for ");
    const qsizetype found = error.indexOf(phrase);
    // Any other failure, such as a lost connection, names the missing packages and quotes the last
    // line of the error.
    if (found < 0)
        return QStringLiteral("Couldn't install ") + missing.join(QStringLiteral(", ")) + QStringLiteral(" from your setup: ")
            + sessionLastLine(error);
    const qsizetype from = found + phrase.size();
    qsizetype end = from;
    while (end < error.size() && !sessionLineBreak(error[end]))
        ++end;
    // The name keeps its version condition: for "No matching distribution found for foo==9" it is
    // "foo==9". With versions listed up to 2.0 the message says that no version matches foo==9 and
    // the newest is 2.0; with none listed it says foo==9 couldn't be found.
    const QString name = error.mid(from, end - from).trimmed();
    if (const std::optional<QString> newest = newestVersion(error))
        return QStringLiteral("No version matches ") + name + QStringLiteral(". The newest is ") + *newest
            + QStringLiteral(": change it in Settings \u2192 Setup.");
    return QStringLiteral("Couldn't find ") + name + QStringLiteral(" on PyPI: check its name in Settings \u2192 Setup.");
}

void SandcellService::startSession(QString notebookId)
{
    // Emitted before the checks, so it reports requests, including those refused just below.
    emit sessionStartRequested(notebookId);
    const auto notebook = open_.constFind(notebookId);
    if (!host_ || notebook == open_.constEnd() || loops_.contains(notebookId) || starting_.contains(notebookId))
        return;
    // Set before the task is detached, so a second request arriving during the boot is refused by
    // the check above.
    markStarting(notebookId, true);
    QHash<QString, QString> errors = sessionErrors_;
    errors.remove(notebookId);
    setSessionErrors(std::move(errors));
    // The setup is taken now and stays with this start. Later edits do not reach the session;
    // needsRestart finds them by comparing with the copy that installLoop records.
    SessionStart start{notebookId, host_, {}, setupStore().setup(), *notebook};
    QStringList missing;
    std::tie(start.sessionSetup, missing) = kernelSessionSetup(start.setup);
    // Missing folders do not stop the start; the session simply runs without those shares.
    if (!missing.isEmpty())
        setNotice(notebookId, QStringLiteral("Not found, so not in /data: ") + missing.join(QStringLiteral(", "))
                                  + QStringLiteral(". Check Settings \u25B8 Setup."));
    detach(this, [this, start = std::move(start)](Bound bound) { return runSession(bound, start); },
           QStringLiteral("SandcellService"));
}

QCoro::Task<void> SandcellService::runSession(Bound bound, SessionStart start)
{
    const QString id = start.notebookId;
    auto booted = std::make_shared<BootedSession>();
    co_await bound(bootSession(start.host, id, start.sessionSetup, booted));
    // The notebook may have been closed during the boot. Only a failed boot records an error; a
    // closed notebook is dropped silently.
    if (booted->failure || !open_.contains(id)) {
        if (booted->failure) {
            QHash<QString, QString> errors = sessionErrors_;
            errors.insert(id, describe(booted->failure));
            setSessionErrors(std::move(errors));
        }
        co_await abandonStart(bound, start, !booted->failure);
        co_return;
    }
    const std::vector<QString> requirements(start.setup.packages.begin(), start.setup.packages.end());
    if (!requirements.empty()) {
        QHash<QString, QStringList> installing = installing_;
        installing.insert(id, start.setup.packages);
        setInstalling(std::move(installing));
    }
    auto report = std::make_shared<std::optional<SetupPackages::Report>>();
    // Runs even with no requirements, because the report also supplies the extras. A failed
    // installation does not end the start: it becomes a notice and the loop is still installed.
    co_await bound(checkPackages(runtime_.setupPackages, booted->info->channel, requirements, true, report));
    packagesChecked(start, *report);
    // Checked again because the installation is another long wait during which closeNotebook may
    // have run.
    if (!open_.contains(id)) {
        co_await abandonStart(bound, start, true);
        co_return;
    }
    installLoop(start, *booted->info);
    // Cleared only after installLoop has filled loops_ and runningNotebooks_. In between there is
    // no moment when startSession would accept a second start or hasActiveWork would turn false.
    markStarting(id, false);
}

QCoro::Task<void> SandcellService::abandonStart(Bound bound, SessionStart start, bool booted)
{
    const QString id = start.notebookId;
    endHandedOver(id);
    // Outside a shutdown the booted machine is left to the host, as it is for a closed notebook.
    // During one it is stopped and awaited first, so starting_ names the notebook until that is
    // done.
    if (booted && shuttingDown_)
        co_await bound(start.host->stop(id, sandcell::SessionEndReason::quit));
    markStarting(id, false);
}

void SandcellService::packagesChecked(const SessionStart& start, const std::optional<SetupPackages::Report>& report)
{
    const QString& id = start.notebookId;
    QHash<QString, QStringList> installing = installing_;
    // Comes before the early return, so the installing state ends even when the notebook was
    // closed or the check gave no report.
    installing.remove(id);
    setInstalling(std::move(installing));
    if (!open_.contains(id) || !report)
        return;
    QHash<QString, QStringList> extras = extras_;
    extras.insert(id, QStringList(report->extras.begin(), report->extras.end()));
    setExtras(std::move(extras));
    if (report->error)
        setNotice(id, packageSetupMessage(QStringList(report->missing.begin(), report->missing.end()), *report->error));
}

void SandcellService::installLoop(const SessionStart& start, const sandcell::KernelSessionInfo& session)
{
    const QString& id = start.notebookId;
    QSet<QString> running = runningNotebooks_;
    running.insert(id);
    setRunningNotebooks(std::move(running));
    QHash<QString, NotebookSetup> started = startedSetups_;
    started.insert(id, start.setup);
    setStartedSetups(std::move(started));

    LoopEntry entry{runtime_.makeRunLoop(loopParameters(start, session)), std::make_shared<std::stop_source>(),
                    session.channel};
    // The entry has to be in loops_ before passHandedOver, which looks for the notebook's loop to
    // give it a run left over from a lost session.
    loops_.insert(id, entry);
    passHandedOver(id);
    detach(
        this,
        [loop = entry.loop, stop = entry.task->get_token()](Bound bound) -> QCoro::Task<void> {
            co_await bound(runLoopUntilStopped(loop, stop));
        },
        QStringLiteral("SandcellService"));
    // A build may have begun before this machine existed, so its busy mark is set now; buildEnded
    // clears it.
    if (building_.contains(id))
        start.host->setBusy(id, true);
}

sandcell::NotebookRunLoop::Parameters SandcellService::loopParameters(const SessionStart& start,
                                                                      const sandcell::KernelSessionInfo& session)
{
    const QString id = start.notebookId;
    const std::shared_ptr<DatabasePool> database = start.notebook.database;
    auto client = std::make_shared<NotebookRunAPIClient>(*start.notebook.client);
    // An empty folder name is passed on as no results folder.
    client->setResultsFolder(session.resultsFolder.isEmpty() ? std::nullopt : std::optional(session.resultsFolder));
    // The loop can outlive the service, so its callbacks hold a pointer that turns null when the
    // service is destroyed, and they test it.
    const QPointer<SandcellService> self(this);
    // Copied from the setup this session started with, so checks after each run compare with what
    // was asked for then, not with later edits.
    const std::vector<QString> requirements(start.setup.packages.begin(), start.setup.packages.end());

    sandcell::NotebookRunLoop::Parameters parameters;
    parameters.assetId = id;
    parameters.deviceId = TrackedSessionsAPI::notebookDeviceId(defaults());
    parameters.api = std::make_shared<TrackedSessionsAPI>(std::move(client), defaults());
    parameters.kernel = session;
    parameters.dataCells = [database, id]() -> QCoro::Task<std::vector<sandcell::DataCellSnapshot>> {
        co_return dataCellSnapshots(database, id);
    };
    parameters.fileCells = [database, id]() -> QCoro::Task<std::vector<sandcell::FileCellSnapshot>> {
        std::vector<sandcell::FileCellSnapshot> files;
        try {
            // A failed read leaves the list empty, so the loop sees no file cells instead of an
            // exception.
            files = database->read([&](SQLite::Database& db) { return fileCellSnapshots(db, id); });
        } catch (...) {
        }
        co_return files;
    };
    parameters.onSessionEnded = [self, id](QString reason) {
        if (self)
            self->loopSessionEnded(id, reason);
    };
    // The api is captured by value here, so parameters.api must already be set. Passing it along
    // keeps it alive for ending the claimed run after its loop is gone, and the channel tells
    // which session the run came from.
    parameters.onRunHandedOver = [self, id, channel = session.channel, api = parameters.api](sandcell::RunClaim claim) {
        if (self)
            self->runHandedOver(id, channel, {std::move(claim), api});
    };
    // The loop waits for the check: it executes on the kernel that the next run needs.
    parameters.afterRun = [self, id, requirements](std::shared_ptr<sandcell::KernelChannel> channel) {
        if (self)
            self->publishFolders(id);
        return whileOwned(Bound(self.data()), [self, id, requirements, channel = std::move(channel)](Bound bound) {
            return self->afterRun(bound, id, requirements, channel);
        });
    };
    // The fallback repeats defaultChartWidth from SandcellSessionControl.cpp, which is local to
    // that file, so the two values have to be changed together.
    parameters.chartWidth = [self, id] { return self ? self->chartWidth(id) : 720; };
    return parameters;
}

QCoro::Task<void> SandcellService::afterRun(Bound bound, QString notebookId, std::vector<QString> requirements,
                                            std::shared_ptr<sandcell::KernelChannel> channel)
{
    auto report = std::make_shared<std::optional<SetupPackages::Report>>();
    // Called with install false: this only looks at what the run left behind. Of the report just
    // the extras are used; missing packages and errors raise no notice here.
    co_await bound(checkPackages(runtime_.setupPackages, std::move(channel), std::move(requirements), false, report));
    if (!*report)
        co_return;
    QHash<QString, QStringList> extras = extras_;
    extras.insert(notebookId, QStringList((*report)->extras.begin(), (*report)->extras.end()));
    setExtras(std::move(extras));
}

void SandcellService::loopSessionEnded(const QString& notebookId, const QString& reason)
{
    // Covers a restart reported by the loop itself. Stops made by the host get their notice in
    // sessionEnded, where stopNotice has no text for a restart.
    if (reason == QLatin1String("restart"))
        setNotice(notebookId, QStringLiteral("Python was restarted to stop the code; variables were cleared."));
}

QCoro::Task<void> SandcellService::resetEnvironment(QString notebookId)
{
    // Taken out first, because startSession below refuses a notebook that still has a loop.
    takeLoop(notebookId);
    const std::shared_ptr<sandcell::KernelHost> host = host_;
    std::exception_ptr failure;
    // A failed reset is not reported: a new session starts anyway.
    co_await Bound(this)(keepingFailure(host->resetEnvironment(notebookId), failure));
    // Looked up after the wait, since the notebook may have been closed during the reset.
    if (open_.contains(notebookId))
        startSession(notebookId);
}

void SandcellService::markStarting(const QString& notebookId, bool starting)
{
    QSet<QString> ids = starting_;
    if (starting)
        ids.insert(notebookId);
    else
        ids.remove(notebookId);
    setStarting(std::move(ids));
}

std::optional<SandcellService::LoopEntry> SandcellService::takeLoop(const QString& notebookId)
{
    const auto found = loops_.find(notebookId);
    if (found == loops_.end())
        return std::nullopt;
    // Copied out before the erase, which invalidates the iterator. The caller gets the entry once,
    // and a second call answers nothing, so the loop's session is not ended twice. Requesting the
    // stop only signals the task; it does not wait for it to finish.
    LoopEntry entry = found.value();
    loops_.erase(found);
    entry.task->request_stop();
    return entry;
}

} // namespace keldra
