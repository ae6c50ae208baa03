/*
 * Carries a notebook's rows from the local database to its views, and the views' requests to the
 * backend. startObserving turns on the notebook's sync and detaches the observe loop, which
 * publishes each snapshot it takes, builds the blocks on a worker thread and then publishes those.
 * The loop ends on stopObserving, a database switch or a failure. Requests come in through the
 * callbacks made by actions and createEditor; they never alter the snapshot themselves, which
 * changes only through observation. appeared has to come before collapse and insertChart have any
 * effect, because both need the editor.
 */
#include "notebooks/NotebookDocumentModel.h"

#include "api/APIClient.h"
#include "api/catalog/NotebookCellEndpoints.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "logging/RemoteLog.h"
#include "notebooks/NotebookBlocks.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/OutputValidity.h"
#include "notebooks/SandcellService.h"
#include "storage/AppDatabase.h"
#include "storage/ValueObservation.h"
#include "sync/DatabaseSwitchWatch.h"
#include "sync/ShapeSyncManager.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <set>
#include <tuple>

namespace keldra {

namespace {

using SnapshotObservation = ValueObservation<NotebookSnapshot>;

// Chart renders already asked for, by cell, revision and width: laying a chart out again must not
// ask again.
std::set<std::tuple<QString, qint64, int>>& requestedChartRenders()
{
    // One set serves all models and has no lock, so it may be used from the main thread only.
    static std::set<std::tuple<QString, qint64, int>> renders;
    return renders;
}

// Off the main thread: the blocks parse chart definitions and outputs.
QCoro::Task<void> buildBlocks(NotebookSnapshot snapshot, std::shared_ptr<std::vector<DocumentBlock>> blocks)
{
    // The worker gets a snapshot of its own, so it reads nothing of the model, which stays free to
    // change on the main thread during the build.
    QFuture<std::vector<DocumentBlock>> building =
        QtConcurrent::run([snapshot = std::move(snapshot)] { return NotebookBlocks::blocks(snapshot); });
    std::vector<DocumentBlock> built = co_await building;
    *blocks = std::move(built);
}

void logObservationFailure(const std::exception_ptr& failure)
{
    const QString message = QStringLiteral("Notebook observation stopped");
    qWarning().noquote() << "[NotebookDocument]" << message << describe(failure);
    if (const auto log = RemoteLog::current())
        log->logFields(RemoteLog::Level::warning, message, QStringLiteral("Scientific"),
                       {{QStringLiteral("error"), describe(failure)}});
}

std::optional<QString> headingTitle(const QString& source)
{
    // Any line that begins with "#" counts, with or without a space after the marks; an indented
    // one does not. For "intro\n## Plan" the first line is skipped, start stops at 3 and the title
    // is "Plan".
    for (const QString& line : source.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        qsizetype start = 0;
        while (start < line.size() && (line[start] == QLatin1Char('#') || line[start] == QLatin1Char(' ')))
            ++start;
        return line.mid(start);
    }
    return std::nullopt;
}

} // namespace

NotebookDocumentModel::NotebookDocumentModel(QString assetId, std::optional<NotebookDependencies> deps,
                                             SandcellService* service, QObject* parent)
    : QObject(parent)
    , assetId_(std::move(assetId))
    , deps_(std::move(deps))
    , service_(service)
    , snapshot_(NotebookSnapshot::empty())
    , document_(BlockDocument::empty())
{
}

NotebookDocumentModel::~NotebookDocumentModel()
{
    stopObserving();
}

SandcellService& NotebookDocumentModel::service() const
{
    // Resolved at each call, so a model given no service does not touch the shared one until it is
    // needed.
    return service_ ? *service_ : SandcellService::shared();
}

std::vector<NotebookCellRow> NotebookDocumentModel::liveCells(const NotebookSnapshot& snapshot)
{
    std::vector<NotebookCellRow> cells;
    std::copy_if(snapshot.cells.begin(), snapshot.cells.end(), std::back_inserter(cells),
                 [](const NotebookCellRow& cell) { return !cell.deleted; });
    // Comparing QStrings with < goes by UTF-16 unit, which differs from code point order above
    // U+FFFF: U+1F600 is stored as D83D DE00 and would sort before U+FF01, though its code point
    // is higher. The stable sort is what keeps cells with equal keys in snapshot order.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const NotebookCellRow& a, const NotebookCellRow& b) { return codePointLess(a.orderKey, b.orderKey); });
    return cells;
}

bool NotebookDocumentModel::hasRunnableCells(const NotebookSnapshot& snapshot)
{
    return std::any_of(snapshot.cells.begin(), snapshot.cells.end(), [](const NotebookCellRow& cell) {
        return !cell.deleted && cell.executable
            && (cell.kind == QLatin1String("python") || cell.kind == QLatin1String("sql"));
    });
}

QString NotebookDocumentModel::exportTitle(const NotebookSnapshot& snapshot)
{
    const auto markdown = std::find_if(snapshot.cells.begin(), snapshot.cells.end(), [](const NotebookCellRow& cell) {
        return !cell.deleted && cell.kind == QLatin1String("markdown");
    });
    if (markdown == snapshot.cells.end())
        return QStringLiteral("Notebook");
    return headingTitle(markdown->source).value_or(QStringLiteral("Notebook"));
}

std::optional<NotebookActions> NotebookDocumentModel::actions(
    std::function<void(const NotebookResultRow&, const QString&)> exportResult) const
{
    if (!deps_)
        return std::nullopt;
    // The callbacks may be kept by views after the model is gone, so each checks this guarded
    // pointer before it acts. The const_cast is needed because this method is const while the
    // callbacks start work on the model.
    QPointer<NotebookDocumentModel> self(const_cast<NotebookDocumentModel*>(this));
    NotebookActions actions;
    actions.run = [self](const QString& cellId) {
        if (self)
            self->requestRun(QStringLiteral("cell"), {cellId});
    };
    actions.restore = [self](const QString& cellId) {
        if (self)
            self->restore(cellId);
    };
    actions.collapse = [self](const QString& cellId, const std::optional<QString>& collapsed) {
        // The editor is guarded a second time inside the task, which holds no claim on the model
        // or the editor and may find either gone.
        if (self && self->editor_)
            detach([editor = QPointer<NotebookEditor>(self->editor_.get()), cellId, collapsed]() -> QCoro::Task<void> {
                if (editor)
                    co_await editor->setCollapsed(cellId, collapsed);
            }, QStringLiteral("NotebookDocument"));
    };
    actions.insertChart = [self](const QString& cellId, const QString& source) {
        if (self && self->editor_)
            detach([editor = QPointer<NotebookEditor>(self->editor_.get()), cellId, source]() -> QCoro::Task<void> {
                if (editor)
                    co_await editor->insert(cellId, QStringLiteral("chart"), source);
            }, QStringLiteral("NotebookDocument"));
    };
    actions.exportResult = std::move(exportResult);
    // This test and the run gate below are taken once, at the time of the call. Actions must be
    // asked for again after the service's state changes, or the views keep the old gate and a
    // rerenderChart that is wrongly present or absent.
    if (service().runningNotebooks().contains(assetId_))
        actions.rerenderChart = [self](const QString& cellId, int width) {
            if (self)
                self->rerenderChart(cellId, width);
        };
    actions.runGate = NotebookRunGate::forState(service().pythonState(assetId_));
    actions.fixRunGate = [self] {
        if (self)
            self->fixRunGate();
    };
    return actions;
}

void NotebookDocumentModel::appeared()
{
    // The editor is kept when the pane disappears, so showing the pane again goes on with the same
    // one.
    if (!editor_ && deps_)
        createEditor();
}

void NotebookDocumentModel::createEditor()
{
    QPointer<NotebookDocumentModel> self(this);
    editor_ = std::make_unique<NotebookEditor>(
        assetId_,
        // The editor lives no longer than this model.
        [this](QString assetId, std::vector<CellOpRequest> ops) { return sendOps(std::move(assetId), std::move(ops)); },
        [self](const QString& cellId) {
            if (self)
                self->requestRun(QStringLiteral("cell"), {cellId});
        },
        [self](bool restart) {
            if (self)
                self->requestRun(restart ? QStringLiteral("restartRunAll") : QStringLiteral("runAll"), {});
        });
    if (deps_->sync && deps_->sync->database())
        editor_->setJournal(deps_->sync->database()->drafts());
}

QCoro::Task<QStringList> NotebookDocumentModel::sendOps(QString assetId, std::vector<CellOpRequest> ops)
{
    // The endpoints object lives in the coroutine's frame until the reply arrives. A failure is
    // not caught here and reaches whoever awaits the task, unlike in requestRun and restore.
    const NotebookCellEndpoints endpoints(*deps_->client);
    co_return co_await endpoints.applyCellOps(std::move(assetId), std::move(ops));
}

void NotebookDocumentModel::disappeared()
{
    stopObserving();
    // The building set is read only at this moment. A notebook found in it keeps syncing after the
    // pane has gone, until a later call finds it no longer there.
    if (deps_ && deps_->sync && !service().building().contains(assetId_))
        deps_->sync->stopNotebookSync(assetId_);
}

void NotebookDocumentModel::startObserving()
{
    // A set observation_ marks the loop as started, which makes a second call harmless. The mark
    // also stays when the loop ends by itself after a failure or a database switch, so following
    // the rows again takes a stopObserving first.
    if (observation_ || !deps_ || !deps_->sync || !deps_->sync->database())
        return;
    deps_->sync->startNotebookSync(assetId_);
    // Each start has its own stop source, shared with its loop. A stop followed at once by a new
    // start therefore ends the old loop and leaves the new one running.
    observation_ = std::make_shared<std::stop_source>();
    detach(this, [this, database = deps_->sync->database(), stop = observation_](Bound bound) -> QCoro::Task<void> {
        co_await bound(observe(database, stop));
    }, QStringLiteral("NotebookDocument"));
}

void NotebookDocumentModel::stopObserving()
{
    // request_stop runs the loop's stop callback before it returns, so the observation is already
    // cancelled when the mark is cleared.
    if (observation_)
        observation_->request_stop();
    observation_.reset();
}

QCoro::Task<void> NotebookDocumentModel::observe(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<std::stop_source> stop)
{
    // The load function captures this copy of the id instead of the model, so running the query
    // never touches the model.
    const QString id = assetId_;
    auto observation = std::make_shared<SnapshotObservation>(
        database->dbQueue(), [id](SQLite::Database& db) { return NotebookSnapshot::load(db, id); },
        ObservationOptions{true});
    // If the stop was requested before the loop got this far, the callback runs right here, so an
    // early stop is not lost.
    const std::stop_callback stopping(stop->get_token(), [observation] { observation->cancel(); });
    // Sign-out drops the database before its pool closes: the observation ends quietly first.
    const DatabaseSwitchWatch switching(*deps_->sync, database, [observation] { observation->cancel(); });
    const Bound bound(this);
    while (!stop->stop_requested()) {
        std::shared_ptr<const NotebookSnapshot> value;
        std::exception_ptr failure;
        // Snapshots that queued up during a build are passed over for the newest.
        do
            co_await bound(keepingFailure(nextObservedValue(observation, value), failure));
        while (!failure && value && observation->hasValue());
        // A failure that comes with a requested stop is part of shutting down and is not logged.
        if (failure && !stop->stop_requested())
            logObservationFailure(failure);
        if (failure || !value || stop->stop_requested())
            co_return;
        // The rows are published before their blocks are built, so during the build snapshot() is
        // already new while document() still shows the previous blocks. If snapshots A, B and C
        // queue up during that time, the next round takes all three but publishes and builds only
        // C.
        setSnapshot(*value);
        auto blocks = std::make_shared<std::vector<DocumentBlock>>();
        co_await bound(buildBlocks(*value, blocks));
        setDocument(std::move(*blocks));
    }
}

void NotebookDocumentModel::setSnapshot(NotebookSnapshot snapshot)
{
    // Nothing is compared, so a snapshot equal to the last is announced too.
    snapshot_ = std::move(snapshot);
    emit snapshotChanged();
}

void NotebookDocumentModel::setDocument(std::vector<DocumentBlock> blocks)
{
    document_.blocks = std::move(blocks);
    emit documentChanged();
}

void NotebookDocumentModel::requestRun(const QString& kind, const QStringList& cellIds)
{
    if (!deps_ || !deps_->client)
        return;
    // The task holds the client itself and only a guarded pointer to the service, and nothing of
    // the model. A run asked for just before the pane closes is still sent.
    QPointer<SandcellService> service(&this->service());
    const std::shared_ptr<APIClient> client = deps_->client;
    detach([client, service, assetId = assetId_, run = RunBody{kind, cellIds}]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        // Catching the failure here is what lets the task go on to runsChanged; an exception
        // passing through would skip it.
        co_await keepingFailure(NotebookCellEndpoints(*client).startRun(assetId, run), failure);
        if (service)
            service->runsChanged(assetId, true);
    }, QStringLiteral("NotebookDocument"));
}

// Deleted cells included; the first of a repeated id.
const NotebookCellRow* NotebookDocumentModel::findCell(const QString& cellId) const
{
    const auto cell = std::find_if(snapshot_.cells.begin(), snapshot_.cells.end(),
                                   [&cellId](const NotebookCellRow& row) { return row.id == cellId; });
    // The pointer leads into snapshot_ and is good only until the next setSnapshot, so callers
    // copy what they need before any asynchronous work.
    return cell == snapshot_.cells.end() ? nullptr : &*cell;
}

void NotebookDocumentModel::restore(const QString& cellId)
{
    if (!deps_ || !deps_->client)
        return;
    // The lookup has to include deleted cells, since those are the ones to restore. The revision
    // sent is the one held at the time of the request, even if newer rows arrive before the task
    // runs.
    const NotebookCellRow* cell = findCell(cellId);
    if (!cell)
        return;
    const std::shared_ptr<APIClient> client = deps_->client;
    detach([client, assetId = assetId_, cellId, revision = cell->revision]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        co_await keepingFailure(NotebookCellEndpoints(*client).restoreCell(assetId, cellId, revision), failure);
    }, QStringLiteral("NotebookDocument"));
}

void NotebookDocumentModel::rerenderChart(const QString& cellId, int width)
{
    const NotebookCellRow* cell = findCell(cellId);
    const qint64 revision = cell ? cell->revision : 0;
    // With a cell at revision 4, width 600 is asked for once; width 640 or revision 5 makes a new
    // key and asks again. The key is stored before anything is sent, so a request that fails
    // counts as made. A cell not in the snapshot goes under revision 0.
    if (!requestedChartRenders().emplace(cellId, revision, width).second)
        return;
    // The run request carries only the kind and the cell, so the service is told the width first.
    service().setChartColumn(assetId_, width);
    requestRun(QStringLiteral("render"), {cellId});
}

void NotebookDocumentModel::fixRunGate()
{
    SandcellService& sandcell = service();
    // The state is read afresh, because the gate handed out by actions may be out of date by the
    // time the user acts on it. Setup needs a provisioner and a restart needs a host; without
    // them, or in any other state, nothing happens.
    switch (NotebookRunGate::forState(sandcell.pythonState(assetId_)).kind) {
    case NotebookRunGate::Kind::needsSetup:
    case NotebookRunGate::Kind::setupFailed:
        if (sandcell.hasProvisioner())
            detach([&sandcell] { return sandcell.runSetup(); }, QStringLiteral("NotebookDocument"));
        break;
    case NotebookRunGate::Kind::stopped:
        if (sandcell.hasHost())
            detach([&sandcell, id = assetId_] { return sandcell.restartPython(id); }, QStringLiteral("NotebookDocument"));
        break;
    default:
        break;
    }
}

} // namespace keldra
