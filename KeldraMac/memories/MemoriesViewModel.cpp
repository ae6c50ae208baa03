/*
 * Keeps the list of memories in step with the local transcript table and carries the user's edits
 * to the row and the backend. A detached loop waits for results of the observed query, turns rows
 * into items on a worker thread and replaces the whole list. Favorites and renames change the list
 * first, then the row, then go to the backend; results older than such a write are skipped so that
 * the edit doesn't flicker back. The database has to be set before observing starts, and the
 * client before anything can be sent.
 */
#include "memories/MemoriesViewModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/AdapterEndpoints.h"
#include "api/catalog/MemoryEndpoints.h"
#include "app/AppState.h"
#include "core/Clock.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"
#include "memories/MemoryRecordItem.h"
#include "storage/AppDatabase.h"
#include "storage/RowReader.h"
#include "storage/TranscriptRecord.h"
#include "storage/ValueObservation.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <algorithm>

namespace keldra {

namespace {

using TranscriptRows = std::vector<TranscriptRecord>;

// Every row, newest first; SQLite puts rows without a date last. Deleted rows are left out later,
// in memory, so that the log can tell what was filtered.
TranscriptRows fetchTranscriptRows(SQLite::Database& db)
{
    SQLite::Statement statement(db, "SELECT * FROM \"transcript\" ORDER BY \"date\" DESC");
    TranscriptRows rows;
    const RowReader reader(statement);
    while (statement.executeStep())
        rows.push_back(TranscriptRecord::fromRow(reader));
    return rows;
}

// Either mark alone hides a row: a deletion date without the flag counts, and so does the flag
// without a date.
bool isVisibleMemoryRow(const TranscriptRecord& row)
{
    return !row.deletedAt && !row.isDeleted;
}

void printMemories(const QString& line)
{
    printLine(lcMemories, QtInfoMsg, QStringLiteral("[MemoriesVM] ") + line);
}

// Logs the full count but at most five rows, with ids cut to eight characters: for 12 filtered
// rows the header says 12 and five lines follow.
void printFilteredRows(const TranscriptRows& filtered)
{
    printMemories(QStringLiteral("FILTERED OUT %1 records:").arg(filtered.size()));
    const auto shown = std::min<std::size_t>(filtered.size(), 5);
    for (std::size_t index = 0; index < shown; ++index) {
        const TranscriptRecord& row = filtered[index];
        printMemories(QStringLiteral("  id=%1 isDeleted=%2 deletedAt=%3 name='%4'")
                          .arg(row.id.left(8), row.isDeleted ? QStringLiteral("true") : QStringLiteral("false"),
                               row.deletedAt.value_or(QStringLiteral("nil")), row.name.value_or(QString())));
    }
}

// Splits a result into the visible rows' items, logging the rows left out.
std::vector<MemoryItem> visibleMemoryItems(const TranscriptRows& rows, Timestamp now)
{
    // Runs on a worker thread, so it works only on its arguments and touches nothing of the view
    // model. The time is passed in, which gives all items of one result the same now.
    TranscriptRows filtered;
    std::vector<MemoryItem> items;
    items.reserve(rows.size());
    for (const TranscriptRecord& row : rows) {
        if (isVisibleMemoryRow(row))
            items.push_back(memoryItem(row, now));
        else
            filtered.push_back(row);
    }
    if (!filtered.empty())
        printFilteredRows(filtered);
    return items;
}

// Writes the new name and returns the one it replaced, none when the row had none or is absent.
std::optional<QString> replaceTranscriptName(AppDatabase& database, const QString& id, const QString& name)
{
    try {
        return database.dbQueue()->write([&](SQLite::Database& db) -> std::optional<QString> {
            std::optional<QString> former;
            SQLite::Statement select(db, "SELECT \"name\" FROM \"transcript\" WHERE \"id\" = ?");
            select.bind(1, id.toStdString());
            // A NULL name has to stay apart from an empty one, because the caller may write this
            // value back later.
            if (select.executeStep() && !select.getColumn(0).isNull())
                former = QString::fromStdString(select.getColumn(0).getString());
            // Must come after the select: once the update has run, the former name can no longer
            // be read from the row.
            SQLite::Statement update(db, "UPDATE \"transcript\" SET \"name\" = ? WHERE \"id\" = ?");
            update.bind(1, name.toStdString());
            update.bind(2, id.toStdString());
            update.exec();
            return former;
        });
    } catch (const std::exception&) {
        // A failed write looks to the caller like a row that had no name; the rename goes on to
        // the backend either way.
        return std::nullopt;
    }
}

// Puts the former name back only where the row still holds the refused one, so a name that sync
// brought meanwhile stays.
void restoreTranscriptName(AppDatabase& database, const QString& id, const QString& refused,
                           const std::optional<QString>& former)
{
    try {
        database.dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement update(db, "UPDATE \"transcript\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ?");
            // Binding the position without a value writes NULL, so a row that had no name ends up
            // without one again instead of with an empty string.
            if (former)
                update.bind(1, former->toStdString());
            else
                update.bind(1);
            update.bind(2, id.toStdString());
            update.bind(3, refused.toStdString());
            update.exec();
        });
    } catch (const std::exception&) {
    }
}

// Writes the flag as 1 or 0 and waits for the write to finish, so the caller can note the commit
// straight afterwards. An id without a row updates nothing, and a failure is dropped.
void writeTranscriptFavorite(AppDatabase& database, const QString& id, bool isFavorite)
{
    try {
        database.dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement update(db, "UPDATE \"transcript\" SET \"isFavorite\" = ? WHERE \"id\" = ?");
            update.bind(1, isFavorite ? 1 : 0);
            update.bind(2, id.toStdString());
            update.exec();
        });
    } catch (const std::exception&) {
    }
}

// Takes the database and the id by value: the coroutine is suspended while the write runs, and its
// own copies keep both alive until then.
QCoro::Task<void> deleteTranscriptRow(std::shared_ptr<AppDatabase> database, QString id)
{
    try {
        std::string key = id.toStdString();
        // Owns a copy of the key, since the statement may run after this function has been
        // suspended.
        auto remove = [key](SQLite::Database& db) {
            SQLite::Statement statement(db, "DELETE FROM \"transcript\" WHERE \"id\" = ?");
            statement.bind(1, key);
            statement.exec();
        };
        auto write = database->dbQueue()->writeAsync(std::move(remove));
        co_await std::move(write);
    } catch (const std::exception&) {
    }
}

} // namespace

// Shared by the view model and the loop in follow, so it outlives whichever lets go first. The
// clock is held by reference and has to outlive both.
struct MemoriesViewModel::Observation {
    Observation(const AppDatabase& database, const Clock& clock)
        : values(database.dbQueue(), fetchTranscriptRows), clock(clock)
    {
    }

    ValueObservation<TranscriptRows> values;
    const Clock& clock;
    // Set when the view model stops observing; the loop checks it after each wait and then applies
    // nothing more.
    bool cancelled = false;
};

MemoriesViewModel::MemoriesViewModel(QObject* parent) : MemoriesViewModel(Clock::system(), parent) {}

MemoriesViewModel::MemoriesViewModel(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

// Marks the observation as cancelled, so the loop, which holds its own share of it, ends instead
// of waiting for further results.
MemoriesViewModel::~MemoriesViewModel()
{
    stopObserving();
}

// The model is a direct child of the state, which makes the child lookup the only registry: one
// model per state, destroyed with it. Signing out empties the model but keeps the object, so
// references to it stay valid.
MemoriesViewModel& MemoriesViewModel::shared(AppState& state)
{
    if (auto* existing = state.findChild<MemoriesViewModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* model = new MemoriesViewModel(&state);
    connect(&state, &AppState::signedOut, model, &MemoriesViewModel::reset);
    return *model;
}

// Only stores the database. A running observation stays on the former one until startObserving is
// called again, which notices the difference and starts over.
void MemoriesViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    database_ = std::move(database);
}

void MemoriesViewModel::setApiClient(std::shared_ptr<APIClient> apiClient)
{
    apiClient_ = std::move(apiClient);
}

// Signals on every call, without comparing old and new lists, unlike the setters below, which stay
// silent when the value is the same.
void MemoriesViewModel::setMemories(std::vector<MemoryItem> memories)
{
    memories_ = std::move(memories);
    emit memoriesChanged();
    emit changed();
}

void MemoriesViewModel::setLoading(bool isLoading)
{
    if (!storeIfChanged(isLoading_, isLoading))
        return;
    emit isLoadingChanged();
    emit changed();
}

void MemoriesViewModel::setIsLoadingMore(bool isLoadingMore)
{
    if (!storeIfChanged(isLoadingMore_, isLoadingMore))
        return;
    emit isLoadingMoreChanged();
    emit changed();
}

void MemoriesViewModel::setError(std::optional<QString> error)
{
    if (!storeIfChanged(error_, std::move(error)))
        return;
    emit errorChanged();
    emit changed();
}

void MemoriesViewModel::setTotalCount(qint64 count)
{
    if (!storeIfChanged(totalCount_, count))
        return;
    emit totalCountChanged();
    emit changed();
}

void MemoriesViewModel::startObserving()
{
    if (!database_) {
        printMemories(QStringLiteral("startObserving() skipped — database=nil"));
        return;
    }
    if (observation_) {
        // Calling again with the same database is harmless and keeps the running loop. With
        // another database the old rows must go first, or they would be shown as if they belonged
        // to the new one.
        if (observedDatabase_ == database_) {
            printMemories(QStringLiteral("startObserving() skipped — already observing this database"));
            return;
        }
        stopObserving();
        setMemories({});
        setTotalCount(0);
    }
    observedDatabase_ = database_;
    // Commit numbers are compared only within one database. A number kept from the former one, say
    // 40, would make the loop skip the new one's results until its count reached 40.
    ownCommit_ = 0;
    printMemories(QStringLiteral("startObserving() — value observation of the transcript table starts"));
    observation_ = std::make_shared<Observation>(*database_, clock_);
    // The loop gets a guarded pointer instead of this, so it neither keeps the model alive nor
    // touches it once it is destroyed.
    detach([model = QPointer(this), observation = observation_] { return follow(model, observation); },
           QStringLiteral("MemoriesViewModel"));
    // Shown as loading only while there is nothing to show; the first applied result ends it.
    if (memories_.empty() && !isLoading_)
        setLoading(true);
}

// Applies the observed results one at a time, in order; the rows become items off the main thread.
// An error ends the loop and leaves the list as it was.
QCoro::Task<void> MemoriesViewModel::follow(QPointer<MemoriesViewModel> model, std::shared_ptr<Observation> observation)
{
    const auto exited = [] { printMemories(QStringLiteral("‼️ Observation task exited")); };
    while (true) {
        std::shared_ptr<const TranscriptRows> rows;
        try {
            auto next = observation->values.next();
            rows = co_await std::move(next);
        } catch (const std::exception& error) {
            printMemories(QStringLiteral("‼️ Observation DIED with error: ") + QString::fromUtf8(error.what()));
            exited();
            co_return;
        }
        // No rows means that the observation has ended. The model may also have been destroyed or
        // have stopped observing during the wait, so both are checked before it is used.
        if (!rows || !model || observation->cancelled) {
            exited();
            co_return;
        }
        // Read before the conversion, while it still belongs to these rows. After an own write
        // with commit 7, a result that saw 6 is skipped, as it would undo the edit on screen, and
        // one that saw 7 is applied.
        const std::uint64_t seen = observation->values.commitsSeen();
        if (seen < model->ownCommit_)
            continue;
        const Timestamp now = observation->clock.now();
        // The worker gets a share of the rows and a fixed time, nothing of the model, which lives
        // on the main thread and may go away meanwhile.
        QFuture<std::vector<MemoryItem>> converting = QtConcurrent::run([rows, now] {
            return visibleMemoryItems(*rows, now);
        });
        std::vector<MemoryItem> items = co_await converting;
        // The conversion was another wait, so the same checks are needed again.
        if (!model || observation->cancelled) {
            exited();
            co_return;
        }
        // A write of the list's own while the rows became items: the value after it shows it.
        if (seen < model->ownCommit_)
            continue;
        model->applyResult(std::move(items), static_cast<qsizetype>(rows->size()));
    }
}

void MemoriesViewModel::applyResult(std::vector<MemoryItem> items, qsizetype rowCount)
{
    // Measured before the list is replaced, since the drop warning compares the two: going from 12
    // to 9 is logged as a warning, from 9 to 12 only as an emission.
    const auto previous = static_cast<qsizetype>(memories_.size());
    const auto visible = static_cast<qsizetype>(items.size());
    printMemories(QStringLiteral("emission: %1 visible / %2 total (was %3)").arg(visible).arg(rowCount).arg(previous));
    if (visible < previous)
        printMemories(QStringLiteral("⚠️ COUNT DROPPED from %1 to %2").arg(previous).arg(visible));
    setMemories(std::move(items));
    // Counts the visible items; the number of all rows is used for the log alone.
    setTotalCount(visible);
    setLoading(false);
}

// Raises the mark below which follow skips results, and never lowers it. It has to run right after
// a write of the list's own. Writes to a database other than the observed one are ignored, as
// their commit numbers mean nothing to the loop.
void MemoriesViewModel::noteOwnWrite()
{
    if (database_ && database_ == observedDatabase_)
        ownCommit_ = std::max(ownCommit_, database_->dbQueue()->lastWriteCommit());
}

void MemoriesViewModel::stopObserving()
{
    // The member is emptied first, so a second call finds nothing to cancel. The flag covers a
    // loop that is busy converting rows, the cancel one that is waiting for the next result.
    if (const auto observation = std::exchange(observation_, nullptr)) {
        observation->cancelled = true;
        observation->values.cancel();
    }
    observedDatabase_ = nullptr;
}

void MemoriesViewModel::reset()
{
    // Comes first so that a result still being converted can't refill the list just emptied. With
    // the database gone as well, startObserving does nothing until a new one is set.
    stopObserving();
    setMemories({});
    setTotalCount(0);
    setLoading(false);
    setIsLoadingMore(false);
    setError(std::nullopt);
    database_ = nullptr;
    apiClient_ = nullptr;
}

// The pointer leads into the list itself and holds only until the list is next changed; null when
// no item has the id.
MemoryItem* MemoriesViewModel::findMemory(const QString& id)
{
    const auto found = std::find_if(memories_.begin(), memories_.end(), [&](const MemoryItem& item) { return item.id == id; });
    return found == memories_.end() ? nullptr : &*found;
}

void MemoriesViewModel::toggleFavorite(QString id)
{
    MemoryItem* memory = findMemory(id);
    if (!memory)
        return;
    memory->isFavorite = !memory->isFavorite;
    // Copied before the signals, because a listener may change the list and leave the pointer
    // dangling. The row and the backend then get the same value the list was given.
    const bool isFavorite = memory->isFavorite;
    emit memoriesChanged();
    emit changed();
    if (database_)
        writeTranscriptFavorite(*database_, id, isFavorite);
    // Without this, a result fetched before the write could turn the star back for a moment.
    noteOwnWrite();
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        return;
    // Owns copies of all it needs and never touches the model, so the request can finish after the
    // model is gone. A failure leaves the list and the row as they are.
    detach([client, id, isFavorite]() -> QCoro::Task<void> {
        try {
            const MemoryEndpoints endpoints(*client);
            auto call = endpoints.setMemoryFavorite(id, isFavorite);
            co_await std::move(call);
        } catch (const std::exception&) {
        }
    }, QStringLiteral("MemoriesViewModel"));
}

void MemoriesViewModel::rename(QString id, QString title)
{
    MemoryItem* memory = findMemory(id);
    if (!memory)
        return;
    // The list's title and the row's name are kept separately for a revert, since the row may have
    // no name while the list still shows a title.
    const QString oldTitle = std::exchange(memory->title, title);
    emit memoriesChanged();
    emit changed();
    std::optional<QString> oldName;
    if (database_)
        oldName = replaceTranscriptName(*database_, id, title);
    noteOwnWrite();
    std::shared_ptr<APIClient> client = apiClient_;
    // Without a client the rename stays local and nothing is queued.
    if (!client)
        return;
    std::deque<PendingRename>& pending = pendingRenames_[id];
    pending.push_back(PendingRename{std::move(client), title, oldTitle, oldName});
    // Only the first entry starts a sender. The entry being sent stays in the queue until its
    // answer is in, so a second rename made meanwhile finds a size of 2 and just waits its turn.
    if (pending.size() == 1)
        sendRenames(id);
}

namespace {

// Holds its own share of the client, which the endpoints use by reference until the call has
// finished.
QCoro::Task<void> sendMemoryTitle(std::shared_ptr<APIClient> client, QString id, QString title)
{
    const MemoryEndpoints endpoints(*client);
    auto call = endpoints.setMemoryTitle(id, title);
    co_await std::move(call);
}

} // namespace

// Titles sent side by side could reach the backend in either order and leave it with an earlier
// one, and a refusal would then belong to the wrong title: each waits for the one before it.
void MemoriesViewModel::sendRenames(const QString& id)
{
    detach(this, [this, id](Bound bound) -> QCoro::Task<void> {
        while (pendingRenames_.contains(id) && !pendingRenames_[id].empty()) {
            // A copy, because the queue can change while the request is under way.
            const PendingRename next = pendingRenames_[id].front();
            std::exception_ptr failure;
            // Catches the failure into a variable instead of letting it end the loop, so the
            // titles queued behind a refused one are still sent.
            auto sending = keepingFailure(sendMemoryTitle(next.client, id, next.title), failure);
            co_await bound(std::move(sending));
            if (failure)
                revertRename(id, next.title, next.oldTitle, next.oldName);
            // Looked up again, since a reference taken before the wait might no longer be valid.
            // If the queue has gone meanwhile, this makes an empty one, which is erased just
            // below.
            std::deque<PendingRename>& pending = pendingRenames_[id];
            if (!pending.empty())
                pending.pop_front();
            if (pending.empty())
                pendingRenames_.erase(id);
        }
    }, QStringLiteral("MemoriesViewModel"));
}

// The row gets its former name back while it holds the refused one, the list its former title while
// that shows: a later rename, or a name or title from sync, wins.
void MemoriesViewModel::revertRename(const QString& id, const QString& failedTitle, const QString& oldTitle,
                                     const std::optional<QString>& oldName)
{
    if (database_)
        restoreTranscriptName(*database_, id, failedTitle, oldName);
    // Putting the name back is a write of the list's own too, so results from before it must be
    // skipped as well.
    noteOwnWrite();
    MemoryItem* memory = findMemory(id);
    // If "Plan" was refused but the list already shows "Plan B", the title stays. The same goes
    // for a memory that has left the list.
    if (!memory || memory->title != failedTitle)
        return;
    memory->title = oldTitle;
    emit memoriesChanged();
    emit changed();
}

namespace {

// Keeps the client alive for the length of the call; the clock is only referenced and has to
// outlast it.
QCoro::Task<bool> trashMemoryOnServer(std::shared_ptr<APIClient> client, QString id, const Clock& clock)
{
    const AdapterEndpoints adapter(*client);
    co_return co_await adapter.deleteAdapterTranscript(id, clock);
}

} // namespace

// Takes the memory off the list at once and then asks the backend. Success leaves it off, a 404
// deletes the local row too, and anything else puts the item back.
QCoro::Task<void> MemoriesViewModel::moveToTrash(QString id)
{
    std::optional<MemoryItem> removed;
    if (const MemoryItem* listed = findMemory(id)) {
        // Copied before the erase, which leaves the pointer invalid; the copy is what a refusal
        // brings back.
        removed = *listed;
        std::erase_if(memories_, [&](const MemoryItem& item) { return item.id == id; });
        emit memoriesChanged();
        emit changed();
    }
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        co_return;
    const Bound bound(this);
    std::optional<bool> succeeded;
    std::exception_ptr failure;
    co_await bound(keepingFailure(trashMemoryOnServer(std::move(client), id, clock_), succeeded, failure));
    // The result is unset when the call threw, which counts as no success, just like an answer of
    // false.
    if (succeeded.value_or(false))
        co_return;
    // A 404 says the backend doesn't have the memory, so bringing it back would show an item that
    // only exists locally. Its row is deleted instead, and later results no longer contain it.
    if (failure && isServerStatus(failure, 404) && database_) {
        co_await bound(deleteTranscriptRow(database_, id));
        co_return;
    }
    if (removed)
        restoreMemory(std::move(*removed));
}

// Back among the memories at its place by date, unless a result brought it back already.
void MemoriesViewModel::restoreMemory(MemoryItem item)
{
    if (findMemory(item.id))
        return;
    // Finds the first item that is older, as the list runs from newest to oldest. With items from
    // days 9, 7 and 5, one from day 7 goes in before 5, after its equal; when none is older, it
    // goes to the end.
    const auto place = std::find_if(memories_.begin(), memories_.end(),
                                    [&](const MemoryItem& other) { return other.updatedAt < item.updatedAt; });
    memories_.insert(place, std::move(item));
    emit memoriesChanged();
    emit changed();
}

// Changes neither the list nor the row here, so there is nothing to take back when the call fails.
// The workspace is passed on as given, none included.
QCoro::Task<void> MemoriesViewModel::moveToWorkspace(QString id, std::optional<QString> workspaceId)
{
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        co_return;
    try {
        const AdapterEndpoints adapter(*client);
        auto call = adapter.moveAdapterTranscript(std::move(id), std::move(workspaceId));
        co_await std::move(call);
    } catch (const std::exception&) {
    }
}

// Doesn't use the reply: the list is filled from the observed table alone. It leaves the loading
// flag and the error untouched, also when the call fails.
QCoro::Task<void> MemoriesViewModel::refresh()
{
    std::shared_ptr<APIClient> client = apiClient_;
    if (!client)
        co_return;
    try {
        const MemoryEndpoints endpoints(*client);
        auto call = endpoints.memories(30);
        co_await std::move(call);
    } catch (const std::exception&) {
    }
}

} // namespace keldra
