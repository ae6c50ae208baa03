/*
 * Starts, restarts and stops the syncs that copy backend shapes into local tables, one actor and
 * task per shape. Binding a database launches the list shapes; detail and notebook shapes start on
 * request and share one task map, keyed by table, column and value. A stopped task is cancelled
 * and parked until it finishes, so that sign-out can wait for it: stopAll comes first, then
 * waitForStoppedSyncs. Callers who want to know when a detail has caught up are queued per key and
 * called from the event loop.
 */
#include "sync/ShapeSyncManager.h"

#include "core/JsonCoder.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/DetailVersion.h"
#include "sync/ShapeSyncActor.h"
#include "sync/ShapeSyncTask.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

// Sign-out waits at most this long for the stopped syncs; a sync still running after it meets a
// closed database and stops on its own.
constexpr std::chrono::seconds stopWaitLimit{10};

// The column list refers to an array that lives as long as the table only because the tables below
// are initialised in place with braces; assigning a list to the member later would leave it
// dangling.
struct ShapeTable {
    const char* localTable;
    const char* electricTable;
    std::initializer_list<const char*> columns;
};

// These shapes run without a where clause and use the local table name as their sync state key.
// Each one carries detailVersion, which detailNeedsRefetch later reads from the local row to judge
// whether the detail is out of date.
const ShapeTable listShapes[] = {
    {"transcript", "Transcript",
     {"id", "detailVersion", "name", "editedName", "date", "status", "summary", "duration", "eventId", "fileExists",
      "isDeleted", "isFavorite", "notionMeetingId", "userNotes", "captureType", "captureInputs", "workspaceId",
      "processingStatus", "progress", "createdAt", "updatedAt", "deletedAt"}},
    {"task", "Task",
     {"id", "detailVersion", "name", "contentHash", "description", "status", "priority", "dueDate", "completedAt",
      "isFavorite", "memoryId", "transcriptId", "workspaceId", "data", "processingStatus", "progress", "generation",
      "createdAt", "updatedAt", "deletedAt"}},
    {"conversation", "Conversation",
     {"id", "detailVersion", "name", "editedName", "type", "transcriptId", "memoryId", "workspaceId", "data",
      "isFavorite", "processingStatus", "progress", "createdAt", "updatedAt", "deletedAt"}},
    {"message", "Message",
     {"id", "detailVersion", "type", "subtype", "sender", "date", "query", "queryOptions", "sources", "transcriptId",
      "conversationId", "data", "processingStatus", "progress", "createdAt", "updatedAt", "deletedAt"}},
    {"asset", "Asset",
     {"id", "detailVersion", "assetType", "title", "summary", "tags", "isFavorite", "workspaceId", "conversationId",
      "taskId", "actionId", "threadId", "draftState", "packetSummary", "workSummary", "processingStatus", "progress",
      "createdAt", "updatedAt", "deletedAt"}},
    {"thread", "Thread",
     {"id", "detailVersion", "subject", "summary", "messageCount", "ttsStatus", "listSection", "icon",
      "newEmailCount", "date", "isFavorite", "workspaceId", "processingStatus", "progress", "createdAt", "updatedAt",
      "deletedAt"}},
    {"workspace", "Workspace",
     {"id", "detailVersion", "name", "isFavorite", "data", "processingStatus", "progress", "createdAt", "updatedAt",
      "deletedAt"}},
    {"stored_calendar_event", "CalendarEvent",
     {"id", "detailVersion", "url", "calendarId", "workspaceId", "transcriptId", "isFavorite", "processingStatus",
      "progress", "createdAt", "updatedAt", "deletedAt"}},
};

// Apart from id, these columns are what detailNeedsRefetch counts as the detail: a row in which
// all of them are null is fetched again. Adding a column here therefore also changes that test.
const ShapeTable detailShapes[] = {
    {"transcript", "Transcript", {"id", "rawOutput", "editedOutput", "output", "meeting", "file", "data", "userNotes"}},
    {"asset", "Asset", {"id", "content", "contentHistory", "data", "attachments"}},
    {"message", "Message", {"id", "sources"}},
    {"conversation", "Conversation", {"id", "data"}},
    {"thread", "Thread", {"id", "nodes", "metadata", "data"}},
    {"task", "Task", {"id", "data"}},
    {"workspace", "Workspace", {"id", "data"}},
    {"stored_calendar_event", "CalendarEvent", {"id", "data"}},
};

// Every table here needs an assetId column, because startNotebookSync filters each of them by it.
const ShapeTable notebookShapes[] = {
    {"notebook_cell", "NotebookCell",
     {"id", "assetId", "orderKey", "kind", "language", "executable", "source", "attributes", "metadata", "revision",
      "updatedBy", "createdAt", "updatedAt", "deletedAt"}},
    {"kernel_session", "KernelSession",
     {"id", "assetId", "deviceId", "imageDigest", "startedAt", "endedAt", "endReason"}},
    {"notebook_run", "NotebookRun",
     {"id", "assetId", "kind", "requestedBy", "requestTurnId", "manifest", "sessionId", "imageDigest", "status",
      "claimedByDevice", "attemptId", "leaseExpiresAt", "createdAt", "expiresAt", "startedAt", "finishedAt"}},
    {"notebook_execution", "NotebookExecution",
     {"id", "runId", "assetId", "cellId", "revision", "order", "sessionId", "executionSeq", "executionCount",
      "status", "startedAt", "finishedAt"}},
    {"notebook_output", "NotebookOutput",
     {"id", "executionId", "assetId", "cellId", "index", "outputType", "name", "text", "data", "metadata",
      "executionCount", "ename", "evalue", "traceback", "displayId", "truncated", "blobRef", "createdAt"}},
    {"notebook_result", "NotebookResult",
     {"id", "executionId", "assetId", "cellId", "name", "ref", "schema", "rowCount", "storageRef", "previewRows",
      "inputs", "createdAt"}},
    {"notebook_file", "NotebookFile",
     {"id", "assetId", "name", "format", "bytes", "sha256", "storageRef", "profile", "attachedBy", "createdAt",
      "uploadedAt"}},
};

QStringList columnList(const ShapeTable& table)
{
    QStringList columns;
    for (const char* column : table.columns)
        columns.append(QString::fromLatin1(column));
    return columns;
}

// Returns null for a table without a detail shape; detailNeedsRefetch then answers false and
// startDetailSync starts nothing.
const ShapeTable* detailShapeFor(const QString& table)
{
    for (const ShapeTable& shape : detailShapes) {
        if (table == QLatin1String(shape.localTable))
            return &shape;
    }
    return nullptr;
}

bool isAcceptableAssetId(const QString& assetId)
{
    if (assetId.isEmpty())
        return false;
    // Goes by whole code points, since a letter outside the basic plane would otherwise be seen as
    // two surrogates, neither of them a letter. Letters and digits of any script pass: a-1 is
    // accepted, a_1 is not.
    for (const char32_t character : assetId.toUcs4()) {
        if (character != U'-' && !QChar::isLetterOrNumber(character))
            return false;
    }
    return true;
}

} // namespace

// What differs between one actor and the next; makeActor adds what they share. The start methods
// fill it by position, so the order of the fields matters. The table pointer refers to one of the
// constant arrays above and needs no owner.
struct ShapeSyncManager::ActorSpec {
    QString localTable;
    QString syncStateKey;
    const ShapeTable* table;
    std::optional<QString> whereClause;
    bool forceRefetch = false;
    Callback onCaughtUp;
    QList<QueryItem> extraQueryItems;
    std::optional<ShapeLocalCleanup> localCleanup;
    bool ownsRows = false;
};

ShapeSyncManager::ShapeSyncManager() : ShapeSyncManager(Options{}) {}

ShapeSyncManager::ShapeSyncManager(Options options) : options_(std::move(options)) {}

// Asks the running syncs to stop but does not wait for them; waitForStoppedSyncs is a separate
// call.
ShapeSyncManager::~ShapeSyncManager()
{
    stopAll();
}

// The key names the task, its caught-up mark and its waiters, and is also the actor's sync state
// key. Table message, column id and value m1 give message:id:m1.
QString ShapeSyncManager::detailShapeKey(const QString& table, const QString& column, const QString& value)
{
    return table + QLatin1Char(':') + column + QLatin1Char(':') + value;
}

// Gives the same form as detailShapeKey with the column assetId. The two kinds of key can share
// detailTasks_ because no table has both a detail and a notebook shape.
QString ShapeSyncManager::notebookShapeKey(const QString& table, const QString& assetId)
{
    return table + QLatin1String(":assetId:") + assetId;
}

// Doubles single quotes so that the value cannot end the literal early: column name and value it's
// give "name" = 'it''s'.
QString ShapeSyncManager::whereEquals(const QString& column, const QString& value)
{
    QString quotedValue = value;
    quotedValue.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('"') + column + QLatin1String("\" = '") + quotedValue + QLatin1Char('\'');
}

// Dereferences database_, so it must be set before any sync starts. The actor gets its own shared
// pointers to the pool, request builder and token provider, and these stay alive for it after
// stopAll has reset the manager's.
std::shared_ptr<ShapeSyncActor> ShapeSyncManager::makeActor(ActorSpec wanted) const
{
    ShapeSyncActor::Settings settings;
    settings.localTable = wanted.localTable;
    settings.syncStateKey = wanted.syncStateKey;
    settings.shape = ShapeDefinition{QString::fromLatin1(wanted.table->electricTable), columnList(*wanted.table),
                                     wanted.whereClause, QString::fromLatin1(appSchemaVersion),
                                     std::move(wanted.extraQueryItems)};
    settings.dbQueue = database_->dbQueue();
    settings.requestBuilder = requestBuilder_;
    settings.tokenProvider = tokenProvider_;
    settings.forceRefetch = wanted.forceRefetch;
    settings.onCaughtUp = std::move(wanted.onCaughtUp);
    settings.localCleanup = std::move(wanted.localCleanup);
    settings.ownsRows = wanted.ownsRows;
    settings.monitor = options_.monitor;
    settings.clock = options_.clock;
    settings.pause = options_.pause;
    return std::make_shared<ShapeSyncActor>(std::move(settings));
}

void ShapeSyncManager::setDatabase(std::shared_ptr<AppDatabase> database, std::shared_ptr<RequestBuilder> requestBuilder,
                                   std::shared_ptr<TokenProvider> tokenProvider)
{
    // The old syncs must be cancelled before the members are replaced. When a database was bound,
    // listeners get databaseChanged twice: once with none bound, from stopAll, and once with the
    // new one.
    if (!syncTasks_.empty())
        stopAll();
    database_ = std::move(database);
    requestBuilder_ = std::move(requestBuilder);
    tokenProvider_ = std::move(tokenProvider);
    emit databaseChanged();
    startListShapes();
}

// Expects syncTasks_ to be empty, as it is after cancelListShapes: an entry overwritten here would
// not go through keepStopping, so nothing would wait for it.
void ShapeSyncManager::startListShapes()
{
    listShapesLaunchedAt_ = options_.clock->now();
    for (const ShapeTable& table : listShapes) {
        const QString localTable = QString::fromLatin1(table.localTable);
        ActorSpec actor{localTable, localTable, &table};
        // Only the task shape sends an extra query item and brings a local cleanup. Its condition
        // matches a row of generation 0 but not one of generation 1.
        if (localTable == QLatin1String("task")) {
            actor.extraQueryItems = {{QStringLiteral("taskGeneration"), QStringLiteral("1")}};
            actor.localCleanup = ShapeLocalCleanup{QStringLiteral("task-generation-1"), QStringLiteral("generation < 1")};
        }
        syncTasks_[localTable] = ShapeSyncTask::start(makeActor(std::move(actor)));
    }
    emit syncTasksChanged();
}

// Cancelling only requests the stop, so a task still running is kept for waitForStoppedSyncs.
// Finished tasks are dropped first, which keeps the list from growing over many restarts.
void ShapeSyncManager::keepStopping(const std::shared_ptr<ShapeSyncTask>& task)
{
    std::erase_if(stopping_, [](const auto& stopped) { return stopped->isFinished(); });
    task->cancel();
    if (!task->isFinished())
        stopping_.push_back(task);
}

void ShapeSyncManager::cancelListShapes()
{
    for (const auto& [table, task] : syncTasks_)
        keepStopping(task);
    syncTasks_.clear();
    emit syncTasksChanged();
}

// Waiters for a detail's catch-up are dropped without being called. Tasks are cancelled before the
// database is let go, and databaseChanged is sent only if one was bound, so a second call in a row
// sends none.
void ShapeSyncManager::stopAll()
{
    cancelListShapes();
    for (const auto& [key, task] : detailTasks_)
        keepStopping(task);
    detailTasks_.clear();
    detailCaughtUpKeys_.clear();
    detailCaughtUpWaiters_.clear();
    forcedDetailRefetches_.clear();
    const bool wasBound = database_ != nullptr;
    database_.reset();
    requestBuilder_.reset();
    tokenProvider_.reset();
    if (wasBound)
        emit databaseChanged();
}

void ShapeSyncManager::waitForStoppedSyncs()
{
    std::erase_if(stopping_, [](const auto& task) { return task->isFinished(); });
    // Without this return the loop below would have no task to end it and would run for the whole
    // limit.
    if (stopping_.empty())
        return;
    // A nested event loop rather than a blocking wait, because the actors run on the main thread's
    // event loop and could not finish while it is blocked.
    QEventLoop loop;
    const auto allFinished = [this] {
        return std::all_of(stopping_.begin(), stopping_.end(), [](const auto& task) { return task->isFinished(); });
    };
    for (const auto& task : stopping_) {
        task->setOnFinished([&loop, allFinished] {
            if (allFinished())
                loop.quit();
        });
    }
    QTimer::singleShot(stopWaitLimit, &loop, &QEventLoop::quit);
    loop.exec();
    // The handlers hold a reference to the local loop, so they must be removed before it goes out
    // of scope. Tasks that outlasted the limit stay in stopping_.
    for (const auto& task : stopping_)
        task->setOnFinished({});
    std::erase_if(stopping_, [](const auto& task) { return task->isFinished(); });
}

void ShapeSyncManager::restartListShapes()
{
    // The check for running list syncs has to come before cancelListShapes, which empties the map.
    // Detail and notebook syncs keep running through a restart.
    if (!database_ || !requestBuilder_ || !tokenProvider_ || syncTasks_.empty())
        return;
    cancelListShapes();
    startListShapes();
}

void ShapeSyncManager::relaunchListShapesIfStale(std::chrono::seconds olderThan)
{
    if (!listShapesLaunchedAt_)
        return;
    // The limit itself counts as stale: with olderThan at 60 seconds, syncs launched 59 seconds
    // ago stay and those launched 60 seconds ago are restarted.
    if (options_.clock->now() - *listShapesLaunchedAt_ < olderThan)
        return;
    restartListShapes();
}

// Decides from the local row whether the stored detail must be fetched anew: yes if the row is
// missing or its detail is all null, otherwise as detailIsStale judges by version. A failed read
// answers no, so the sync still starts, just without a forced refetch.
bool ShapeSyncManager::detailNeedsRefetch(const QString& table, const QString& value) const
{
    const ShapeTable* shape = detailShapeFor(table);
    if (!shape)
        return false;
    QStringList detailColumns = columnList(*shape);
    // The id is set in any row found by it, so leaving it in would keep allNull from ever being
    // true.
    detailColumns.removeAll(QStringLiteral("id"));
    try {
        return database_->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement select(db, "SELECT * FROM " + shape_rows::quotedIdentifier(table).toStdString()
                                             + " WHERE id = ?");
            select.bind(1, value.toStdString());
            if (!select.executeStep())
                return true;
            json::Json row = json::Json::object();
            bool allNull = true;
            for (const QString& column : detailColumns) {
                const std::string name = column.toStdString();
                if (select.getColumnIndex(name.c_str()) < 0)
                    continue;
                const SQLite::Column field = select.getColumn(name.c_str());
                if (field.isNull()) {
                    row[name] = nullptr;
                    continue;
                }
                row[name] = field.getString();
                allNull = false;
            }
            if (allNull)
                return true;
            std::optional<QString> version;
            for (int i = 0; i < select.getColumnCount(); ++i) {
                if (std::string(select.getColumnName(i)) == "detailVersion" && !select.getColumn(i).isNull())
                    version = QString::fromStdString(select.getColumn(i).getString());
            }
            // Without a version there is nothing to compare, so a detail that holds some value is
            // kept. The all-null test comes earlier, so an empty detail is refetched even then.
            if (!version || version->isEmpty())
                return false;
            return detailIsStale(table, version, row);
        });
    } catch (const std::exception&) {
        return false;
    }
}

// Starts at most one sync per key. A further call for a running key only adds its callback, or
// calls it at once if the key has caught up; force has no effect then, which is why
// forceDetailRefetch stops the sync first.
void ShapeSyncManager::startDetailSync(const QString& table, const QString& value, const QString& column,
                                       Callback onCaughtUp, bool force)
{
    const QString key = detailShapeKey(table, column, value);
    if (detailTasks_.contains(key)) {
        if (!onCaughtUp)
            return;
        if (detailCaughtUpKeys_.contains(key))
            onCaughtUp();
        else
            detailCaughtUpWaiters_[key].push_back(std::move(onCaughtUp));
        return;
    }
    if (!database_ || !requestBuilder_ || !tokenProvider_)
        return;
    const ShapeTable* shape = detailShapeFor(table);
    if (!shape)
        return;
    // The local check looks the row up by id, so it applies only when the shape is selected by id.
    // With force set, the database is not read.
    const bool forceRefetch = force || (column == QLatin1String("id") && detailNeedsRefetch(table, value));
    // Clears a mark that an earlier run's queued call may have set after stopDetailSync erased it.
    detailCaughtUpKeys_.erase(key);
    if (onCaughtUp)
        detailCaughtUpWaiters_[key].push_back(std::move(onCaughtUp));
    QPointer<ShapeSyncManager> self(this);
    // The actor gets this handler instead of the caller's callback, which waits in
    // detailCaughtUpWaiters_ with those of later callers. The queued call makes the waiters run
    // from the event loop and not inside the actor's own call.
    Callback handler = [self, key] {
        QMetaObject::invokeMethod(
            self.data(), [self, key] {
                if (self)
                    self->markDetailCaughtUp(key);
            },
            Qt::QueuedConnection);
    };
    ActorSpec actor{table, key, shape, whereEquals(column, value), forceRefetch, std::move(handler)};
    detailTasks_[key] = ShapeSyncTask::start(makeActor(std::move(actor)));
}

void ShapeSyncManager::markDetailCaughtUp(const QString& key)
{
    detailCaughtUpKeys_.insert(key);
    const auto found = detailCaughtUpWaiters_.find(key);
    if (found == detailCaughtUpWaiters_.end())
        return;
    // The list is taken out of the map before any waiter runs, since a waiter may start or stop a
    // detail sync and so change the map. The key is already marked, so a callback added for the
    // running sync meanwhile is called at once.
    const std::vector<Callback> waiters = std::move(found->second);
    detailCaughtUpWaiters_.erase(found);
    for (const Callback& waiter : waiters)
        waiter();
}

// Waiters that have not been called yet are dropped, not notified. The marker of a forced refetch
// stays until clearForcedDetailRefetch or stopAll.
void ShapeSyncManager::stopDetailSync(const QString& table, const QString& value, const QString& column)
{
    const QString key = detailShapeKey(table, column, value);
    if (const auto found = detailTasks_.find(key); found != detailTasks_.end()) {
        keepStopping(found->second);
        detailTasks_.erase(found);
    }
    detailCaughtUpKeys_.erase(key);
    detailCaughtUpWaiters_.erase(key);
}

void ShapeSyncManager::forceDetailRefetch(const QString& table, const QString& value, const QString& marker,
                                          const QString& column)
{
    const QString key = detailShapeKey(table, column, value);
    // Only the last marker per key is remembered: a, a, b restarts the sync twice, and a further a
    // restarts it again.
    if (const auto found = forcedDetailRefetches_.find(key); found != forcedDetailRefetches_.end() && found->second == marker)
        return;
    forcedDetailRefetches_[key] = marker;
    stopDetailSync(table, value, column);
    startDetailSync(table, value, column, {}, true);
}

// Only forgets the marker and leaves a running sync alone; the next forceDetailRefetch restarts
// the sync even with the marker used before.
void ShapeSyncManager::clearForcedDetailRefetch(const QString& table, const QString& value, const QString& column)
{
    forcedDetailRefetches_.erase(detailShapeKey(table, column, value));
}

void ShapeSyncManager::startNotebookSync(const QString& assetId, Callback onCellsCaughtUp)
{
    if (!database_ || !requestBuilder_ || !tokenProvider_ || !isAcceptableAssetId(assetId))
        return;
    for (const ShapeTable& table : notebookShapes) {
        const QString localTable = QString::fromLatin1(table.localTable);
        const QString key = notebookShapeKey(localTable, assetId);
        // Shapes already running for this asset are left as they are, so a repeated call starts
        // only those without a task.
        if (detailTasks_.contains(key))
            continue;
        ActorSpec actor{localTable, key, &table, whereEquals(QStringLiteral("assetId"), assetId)};
        // Only the cell shape reports its catch-up, and it calls the callback directly, without
        // the waiter lists that detail syncs use.
        if (localTable == QLatin1String("notebook_cell"))
            actor.onCaughtUp = onCellsCaughtUp;
        // Makes the actor treat the rows as written by no other shape, so it does not wait for a
        // list row; the notebook tables have no list shape that would bring one.
        actor.ownsRows = true;
        detailTasks_[key] = ShapeSyncTask::start(makeActor(std::move(actor)));
    }
}

// Leaves the caught-up marks and waiters alone, because startNotebookSync puts nothing into them.
void ShapeSyncManager::stopNotebookSync(const QString& assetId)
{
    for (const ShapeTable& table : notebookShapes) {
        const QString key = notebookShapeKey(QString::fromLatin1(table.localTable), assetId);
        if (const auto found = detailTasks_.find(key); found != detailTasks_.end()) {
            keepStopping(found->second);
            detailTasks_.erase(found);
        }
    }
}

} // namespace keldra
