/*
 * Keeps users' rows in one SQLite table per entry of a fixed column list and stamps each change
 * with a number from one counter shared by all tables. Writers change rows and counter in one
 * transaction and call notifyChange after the commit, so a woken reader finds the rows. Readers
 * page through the rows by sequence number and can sleep in waitForChange until the counter moves.
 * Each table also has a generation, which reset raises when it drops the tombstones. The wait
 * state lives in memory under waitMutex_, apart from the stored counters.
 */
#include "devserver/ShapeLog.h"

#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace keldra::devserver {

namespace {

struct TableColumns {
    std::string table;
    std::vector<std::string> columns;
};

// Every column the list, detail and notebook shapes ask for.
const std::vector<TableColumns>& tables()
{
    // Built once and kept until the program ends, so the pointers and references handed out by
    // find, require and columnsOf stay valid. A column added here reaches only newly created
    // tables: createTables leaves existing ones as they are, except for _inserted.
    static const std::vector<TableColumns> all = {
        {"Transcript",
         {"id", "detailVersion", "name", "editedName", "date", "status", "summary", "duration", "eventId",
          "fileExists", "isDeleted", "isFavorite", "notionMeetingId", "userNotes", "captureType", "captureInputs",
          "workspaceId", "processingStatus", "progress", "createdAt", "updatedAt", "deletedAt", "rawOutput",
          "editedOutput", "output", "meeting", "file", "data"}},
        {"Task",
         {"id", "detailVersion", "name", "contentHash", "description", "status", "priority", "dueDate",
          "completedAt", "isFavorite", "memoryId", "transcriptId", "workspaceId", "data", "processingStatus",
          "progress", "generation", "createdAt", "updatedAt", "deletedAt"}},
        {"Conversation",
         {"id", "detailVersion", "name", "editedName", "type", "transcriptId", "memoryId", "workspaceId", "data",
          "isFavorite", "processingStatus", "progress", "createdAt", "updatedAt", "deletedAt"}},
        {"Message",
         {"id", "detailVersion", "type", "subtype", "sender", "date", "query", "queryOptions", "sources",
          "transcriptId", "conversationId", "data", "processingStatus", "progress", "createdAt", "updatedAt",
          "deletedAt"}},
        {"Asset",
         {"id", "detailVersion", "assetType", "title", "summary", "tags", "isFavorite", "workspaceId",
          "conversationId", "taskId", "actionId", "threadId", "draftState", "packetSummary", "workSummary",
          "processingStatus", "progress", "createdAt", "updatedAt", "deletedAt", "content", "contentHistory", "data",
          "attachments"}},
        {"Thread",
         {"id", "detailVersion", "subject", "summary", "messageCount", "ttsStatus", "listSection", "icon",
          "newEmailCount", "date", "isFavorite", "workspaceId", "processingStatus", "progress", "createdAt",
          "updatedAt", "deletedAt", "nodes", "metadata", "data"}},
        {"Workspace",
         {"id", "detailVersion", "name", "isFavorite", "data", "processingStatus", "progress", "createdAt",
          "updatedAt", "deletedAt"}},
        {"CalendarEvent",
         {"id", "detailVersion", "url", "calendarId", "workspaceId", "transcriptId", "isFavorite", "processingStatus",
          "progress", "createdAt", "updatedAt", "deletedAt", "data"}},
        {"NotebookCell",
         {"id", "assetId", "orderKey", "kind", "language", "executable", "source", "attributes", "metadata",
          "revision", "updatedBy", "createdAt", "updatedAt", "deletedAt"}},
        {"KernelSession", {"id", "assetId", "deviceId", "imageDigest", "startedAt", "endedAt", "endReason"}},
        {"NotebookRun",
         {"id", "assetId", "kind", "requestedBy", "requestTurnId", "manifest", "sessionId", "imageDigest", "status",
          "claimedByDevice", "attemptId", "leaseExpiresAt", "createdAt", "expiresAt", "startedAt", "finishedAt"}},
        {"NotebookExecution",
         {"id", "runId", "assetId", "cellId", "revision", "order", "sessionId", "executionSeq", "executionCount",
          "status", "startedAt", "finishedAt"}},
        {"NotebookOutput",
         {"id", "executionId", "assetId", "cellId", "index", "outputType", "name", "text", "data", "metadata",
          "executionCount", "ename", "evalue", "traceback", "displayId", "truncated", "blobRef", "createdAt"}},
        {"NotebookResult",
         {"id", "executionId", "assetId", "cellId", "name", "ref", "schema", "rowCount", "storageRef", "previewRows",
          "inputs", "createdAt"}},
        {"NotebookFile",
         {"id", "assetId", "name", "format", "bytes", "sha256", "storageRef", "profile", "attachedBy", "createdAt",
          "uploadedAt"}},
    };
    return all;
}

const TableColumns* find(const std::string& table)
{
    for (const TableColumns& entry : tables()) {
        if (entry.table == table)
            return &entry;
    }
    return nullptr;
}

// An unlisted name throws, so the table names put into SQL text come from the fixed list.
const TableColumns& require(const std::string& table)
{
    const TableColumns* entry = find(table);
    if (!entry)
        throw std::invalid_argument("not a shape table");
    return *entry;
}

// Identifiers can't be bound as parameters, so they go into the SQL text quoted, with inner quotes
// doubled: a"b becomes "a""b". Quoting also allows columns named order and index, which are SQL
// keywords.
std::string quoted(const std::string& name)
{
    std::string text = "\"";
    for (const char c : name) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + '"';
}

std::string storageTable(const std::string& table)
{
    return quoted("shape_" + table);
}

// Can run on every start: IF NOT EXISTS and OR IGNORE keep the tables and counters of earlier
// runs, so sequence numbers and generations go on from where they stood.
void createTables(SQLite::Database& db)
{
    db.exec("CREATE TABLE IF NOT EXISTS shape_meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    db.exec("INSERT OR IGNORE INTO shape_meta (key, value) VALUES ('lsn', 0)");
    for (const TableColumns& entry : tables()) {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + storageTable(entry.table) + " (";
        for (const std::string& column : entry.columns)
            sql += quoted(column) + (column == "id" ? " TEXT NOT NULL, " : " TEXT, ");
        // The key is user plus id, so two users can each have a row with the same id. _seq is the
        // row's last change, _inserted the change that created it, and _deleted marks a tombstone.
        sql += "_user TEXT NOT NULL, _seq INTEGER NOT NULL, _op TEXT NOT NULL, _deleted INTEGER NOT NULL DEFAULT 0, "
               "_inserted INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (_user, id))";
        db.exec(sql);
        // Logs kept from before rows knew when they were inserted count them as always there.
        SQLite::Statement insertedColumn(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = '_inserted'");
        insertedColumn.bind(1, "shape_" + entry.table);
        if (!insertedColumn.executeStep())
            db.exec("ALTER TABLE " + storageTable(entry.table) + " ADD COLUMN _inserted INTEGER NOT NULL DEFAULT 0");
        db.exec("CREATE INDEX IF NOT EXISTS " + quoted("shape_" + entry.table + "_seq") + " ON "
                + storageTable(entry.table) + " (_user, _seq)");
        SQLite::Statement generation(db, "INSERT OR IGNORE INTO shape_meta (key, value) VALUES (?, 1)");
        generation.bind(1, "generation_" + entry.table);
        generation.exec();
    }
}

// Takes one number for a single change. The increment and the read are two statements, so call it
// inside a transaction; a rollback then takes the number back too.
std::int64_t nextSeq(SQLite::Database& db)
{
    db.exec("UPDATE shape_meta SET value = value + 1 WHERE key = 'lsn'");
    SQLite::Statement read(db, "SELECT value FROM shape_meta WHERE key = 'lsn'");
    read.executeStep();
    return read.getColumn(0).getInt64();
}

std::int64_t readLsn(SQLite::Database& db)
{
    SQLite::Statement read(db, "SELECT value FROM shape_meta WHERE key = 'lsn'");
    read.executeStep();
    return read.getColumn(0).getInt64();
}

void bindText(SQLite::Statement& statement, int index, const std::optional<std::string>& value)
{
    if (value)
        statement.bind(index, *value);
    else
        statement.bind(index);
}

// What RowUpserts::upsert does when the row is missing or is a tombstone.
enum class Absent { insert, skip };

// Upserts of one user's rows of one table inside the caller's transaction: the statements are
// prepared once (the write once per set of columns) and the sequence number is written back once.
class RowUpserts {
public:
    // Reads the counter once and counts on in memory, so the transaction must already be open and
    // nothing else may advance the counter before finish. userId and entry are kept by reference
    // and must outlive the object.
    RowUpserts(SQLite::Database& db, const std::string& userId, const TableColumns& entry)
        : db_(db)
        , userId_(userId)
        , entry_(entry)
        , existing_(db, "SELECT _deleted FROM " + storageTable(entry.table) + " WHERE _user = ? AND id = ?")
        , seq_(readLsn(db))
    {
    }

    // The row's sequence number, or 0 when it is absent and `absent` says to skip it.
    std::int64_t upsert(const ShapeLog::Row& row, Absent absent = Absent::insert);

    // The last sequence number given out, now written to the log.
    std::int64_t finish()
    {
        // Without this the next writer would hand out the same numbers again. It has to run before
        // the commit, so that rows and counter are stored together.
        SQLite::Statement store(db_, "UPDATE shape_meta SET value = ? WHERE key = 'lsn'");
        store.bind(1, static_cast<std::int64_t>(seq_));
        store.exec();
        return seq_;
    }

private:
    SQLite::Statement& writeFor(const ShapeLog::Row& row);

    SQLite::Database& db_;
    const std::string& userId_;
    const TableColumns& entry_;
    SQLite::Statement existing_;
    // By the row's column names, joined.
    std::map<std::string, std::unique_ptr<SQLite::Statement>> writes_;
    std::int64_t seq_;
};

// _inserted is written only when the row is new: a change keeps the sequence number of its insert.
SQLite::Statement& RowUpserts::writeFor(const ShapeLog::Row& row)
{
    // Rows that name the same columns share a prepared statement. Row is a sorted map, so the
    // order in which its columns were set makes no difference to the key.
    std::string key;
    for (const auto& entry : row)
        key += entry.first + '\n';
    auto& write = writes_[key];
    if (write)
        return *write;
    std::string columns = "_user, _seq, _op, _deleted, _inserted";
    std::string placeholders = "?, ?, ?, 0, ?";
    // Columns the row doesn't name get no assignment, so on a conflict the stored row keeps its
    // values for them.
    std::string assignments = "_seq = excluded._seq, _op = excluded._op, _deleted = 0";
    for (const auto& [column, value] : row) {
        columns += ", " + quoted(column);
        placeholders += ", ?";
        if (column != "id")
            assignments += ", " + quoted(column) + " = excluded." + quoted(column);
    }
    write = std::make_unique<SQLite::Statement>(db_, "INSERT INTO " + storageTable(entry_.table) + " (" + columns
        + ") VALUES (" + placeholders + ") ON CONFLICT(_user, id) DO UPDATE SET " + assignments);
    return *write;
}

std::int64_t RowUpserts::upsert(const ShapeLog::Row& row, Absent absent)
{
    // The id must be present and not null, and each column must be listed, because its name
    // becomes SQL text. A throw here skips the caller's commit, so the rows already written in the
    // same batch are rolled back with it.
    const auto id = row.find("id");
    if (id == row.end() || !id->second)
        throw std::invalid_argument("a shape row needs an id");
    for (const auto& [column, value] : row) {
        if (std::find(entry_.columns.begin(), entry_.columns.end(), column) == entry_.columns.end())
            throw std::invalid_argument("unknown shape column");
    }
    existing_.reset();
    existing_.bind(1, userId_);
    existing_.bind(2, *id->second);
    const bool found = existing_.executeStep();
    // One lookup separates three cases: no row, a live row and a tombstone. Only a live row counts
    // as present, so with Absent::skip an edit leaves a tombstone deleted and uses up no number.
    const bool present = found && existing_.getColumn(0).getInt() == 0;
    const bool wasTombstone = found && !present;
    if (!present && absent == Absent::skip)
        return 0;
    const std::int64_t seq = ++seq_;
    // The upsert alone would take its conflict branch and keep the old _inserted as well as the
    // old values. Deleting first makes it a real insert, with _inserted set to the new number.
    if (wasTombstone) {
        // A row that comes back starts over: columns it does not name are empty again.
        SQLite::Statement purge(db_, "DELETE FROM " + storageTable(entry_.table) + " WHERE _user = ? AND id = ?");
        purge.bind(1, userId_);
        purge.bind(2, *id->second);
        purge.exec();
    }
    SQLite::Statement& write = writeFor(row);
    write.reset();
    write.bind(1, userId_);
    write.bind(2, static_cast<std::int64_t>(seq));
    write.bind(3, present ? "update" : "insert");
    write.bind(4, static_cast<std::int64_t>(seq));
    int index = 5;
    // Walks the same map as writeFor, so the values line up with the placeholders from the fifth
    // on. A column named without a value is bound as NULL and so is cleared, unlike one that isn't
    // named.
    for (const auto& [column, value] : row)
        bindText(write, index++, value);
    write.exec();
    return seq;
}

} // namespace

ShapeLog::ShapeLog(Store& store) : store_(store)
{
    store_.withDatabase([](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        createTables(db);
        transaction.commit();
    });
    // Rows may remain from an earlier run. With a stored counter of 40, starting from 0 would
    // leave a reader at 30 asleep until the next write, although it is already behind.
    notifiedSeq_ = lastSeenLsn();
}

bool ShapeLog::hasTable(const std::string& table)
{
    return find(table) != nullptr;
}

const std::vector<std::string>& ShapeLog::columnsOf(const std::string& table)
{
    return require(table).columns;
}

std::int64_t ShapeLog::upsert(const std::string& userId, const std::string& table, const Row& row)
{
    const TableColumns& entry = require(table);
    const std::int64_t seq = store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        RowUpserts upserts(db, userId, entry);
        const std::int64_t written = upserts.upsert(row);
        upserts.finish();
        transaction.commit();
        return written;
    });
    notifyChange(seq);
    return seq;
}

std::int64_t ShapeLog::update(const std::string& userId, const std::string& table, const Row& row)
{
    const TableColumns& entry = require(table);
    const std::int64_t seq = store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        RowUpserts upserts(db, userId, entry);
        const std::int64_t written = upserts.upsert(row, Absent::skip);
        // A result of 0 means that nothing was written, so there is no counter to store and no
        // waiter to wake.
        if (written > 0)
            upserts.finish();
        transaction.commit();
        return written;
    });
    if (seq > 0)
        notifyChange(seq);
    return seq;
}

void ShapeLog::upsertMany(const std::string& userId, const std::string& table, const std::vector<Row>& rows)
{
    const TableColumns& entry = require(table);
    const std::int64_t seq = store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        RowUpserts upserts(db, userId, entry);
        // The rows get consecutive numbers and waiters are woken once, with the last: from a
        // counter of 10, three rows get 11, 12 and 13. With no rows the counter keeps its value.
        for (const Row& row : rows)
            upserts.upsert(row);
        const std::int64_t written = upserts.finish();
        transaction.commit();
        return written;
    });
    notifyChange(seq);
}

void ShapeLog::remove(const std::string& userId, const std::string& table, const std::string& id)
{
    const TableColumns& entry = require(table);
    const std::int64_t seq = store_.withDatabase([&](SQLite::Database& db) -> std::int64_t {
        SQLite::Transaction transaction(db);
        SQLite::Statement existing(db, "SELECT 1 FROM " + storageTable(entry.table)
                                           + " WHERE _user = ? AND id = ? AND _deleted = 0");
        existing.bind(1, userId);
        existing.bind(2, id);
        // A missing row or an existing tombstone ends here with nothing changed, so deleting twice
        // takes only one sequence number.
        if (!existing.executeStep())
            return 0;
        const std::int64_t written = nextSeq(db);
        // Only bookkeeping columns change. The data columns stay, so a query with an equality
        // filter still matches the tombstone and its reader learns of the delete.
        SQLite::Statement tombstone(db, "UPDATE " + storageTable(entry.table)
                                            + " SET _deleted = 1, _op = 'delete', _seq = ? WHERE _user = ? AND id = ?");
        tombstone.bind(1, static_cast<std::int64_t>(written));
        tombstone.bind(2, userId);
        tombstone.bind(3, id);
        tombstone.exec();
        transaction.commit();
        return written;
    });
    if (seq > 0)
        notifyChange(seq);
}

void ShapeLog::reset(const std::string& table)
{
    const TableColumns& entry = require(table);
    // The sequence moves too, so that live requests wake and see the new generation.
    const std::int64_t seq = store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // Live rows stay. A client that hasn't seen these deletes can no longer learn of them from
        // the log, which is why the generation moves in the same transaction.
        db.exec("DELETE FROM " + storageTable(entry.table) + " WHERE _deleted = 1");
        SQLite::Statement bump(db, "UPDATE shape_meta SET value = value + 1 WHERE key = ?");
        bump.bind(1, "generation_" + entry.table);
        bump.exec();
        const std::int64_t written = nextSeq(db);
        transaction.commit();
        return written;
    });
    notifyChange(seq);
}

std::int64_t ShapeLog::generation(const std::string& table) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement read(db, "SELECT value FROM shape_meta WHERE key = ?");
        read.bind(1, "generation_" + require(table).table);
        read.executeStep();
        return read.getColumn(0).getInt64();
    });
}

ShapeLog::Page ShapeLog::read(const Query& query, std::int64_t afterSeq, std::size_t limit) const
{
    const TableColumns& entry = require(query.table);
    const std::vector<std::string>& columns = query.columns.empty() ? entry.columns : query.columns;
    std::string select = "SELECT id, _seq, _op, _deleted, _inserted";
    for (const std::string& column : columns)
        select += ", " + quoted(column);
    select += " FROM " + storageTable(entry.table) + " WHERE _user = ? AND _seq > ?";
    // A snapshot starts a client from nothing, so it has no rows that a tombstone could remove.
    if (afterSeq < 0)
        select += " AND _deleted = 0";
    if (query.where)
        select += " AND " + quoted(query.where->first) + " = ?";
    select += " ORDER BY _seq LIMIT ?";

    return store_.withDatabase([&](SQLite::Database& db) {
        Page page;
        // The log's counter, not the last matching row's number. Once a page reaches the end, a
        // reader can move on to here, past changes that belong to other tables and users.
        page.lastSeenLsn = readLsn(db);
        SQLite::Statement statement(db, select);
        int index = 1;
        statement.bind(index++, query.userId);
        statement.bind(index++, static_cast<std::int64_t>(std::max<std::int64_t>(afterSeq, 0)));
        if (query.where)
            statement.bind(index++, query.where->second);
        // One row more than asked for shows whether the page is the last. With a limit of 2 and
        // three matches, the third step returns early and reachedEnd stays false; with two matches
        // the loop runs out and it becomes true.
        statement.bind(index, static_cast<std::int64_t>(limit + 1));
        while (statement.executeStep()) {
            if (page.operations.size() == limit)
                return page;
            Operation operation;
            operation.id = statement.getColumn(0).getString();
            operation.seq = statement.getColumn(1).getInt64();
            const bool deleted = statement.getColumn(3).getInt() != 0;
            // A row inserted after the reader's position is new to it, however often it changed since:
            // an update would change nothing on a client that never had the row.
            const bool insertedSince = statement.getColumn(4).getInt64() > afterSeq;
            // A row inserted at 5 and changed at 9 is an insert to a reader at 3 and an update to
            // one at 7. A tombstone is sent as a delete even to a reader that never had the row.
            operation.operation =
                afterSeq < 0 || (insertedSince && !deleted) ? "insert" : statement.getColumn(2).getString();
            if (!deleted) {
                // The 5 skips the fixed columns at the front of the select. An update carries all
                // requested columns and not just the changed ones, since the table holds a row's
                // present state and no history.
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const SQLite::Column field = statement.getColumn(int(i + 5));
                    operation.value[columns[i]] = field.isNull() ? std::nullopt : std::optional(field.getString());
                }
            }
            page.operations.push_back(std::move(operation));
        }
        page.reachedEnd = true;
        return page;
    });
}

std::int64_t ShapeLog::lastSeenLsn() const
{
    return store_.withDatabase([](SQLite::Database& db) { return readLsn(db); });
}

// The condition is tested before sleeping, so a change made between the caller's read and this
// call isn't missed. The number covers all tables and users: true means only that something
// changed, and the caller must read again to see whether it concerns its query.
bool ShapeLog::waitForChange(std::int64_t seq, std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(waitMutex_);
    changed_.wait_until(lock, deadline, [&] { return closed_ || notifiedSeq_ > seq; });
    return !closed_ && notifiedSeq_ > seq;
}

// Writers get here after their commits and may arrive out of order; max keeps 8 in place when 7
// comes late. The lock is released first, so woken threads don't block on it at once.
void ShapeLog::notifyChange(std::int64_t seq)
{
    {
        std::lock_guard lock(waitMutex_);
        notifiedSeq_ = std::max(notifiedSeq_, seq);
    }
    changed_.notify_all();
}

// From here until open, waitForChange returns false without sleeping, and held readers are let
// through.
void ShapeLog::close()
{
    {
        std::lock_guard lock(waitMutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

void ShapeLog::open()
{
    std::lock_guard lock(waitMutex_);
    closed_ = false;
}

void ShapeLog::holdTableReaders(const std::string& table)
{
    std::lock_guard lock(waitMutex_);
    // The names form a set, so holds don't add up: one release undoes several holds of the same
    // table.
    heldTables_.insert(require(table).table);
}

void ShapeLog::releaseTableReaders(const std::string& table)
{
    {
        std::lock_guard lock(waitMutex_);
        heldTables_.erase(require(table).table);
    }
    changed_.notify_all();
}

void ShapeLog::waitWhileHeld(const Query& query) const
{
    // Filtered queries pass even while their table is held. For the others the wait has no
    // deadline and ends only by release or close.
    if (query.where)
        return;
    std::unique_lock lock(waitMutex_);
    changed_.wait(lock, [&] { return closed_ || !heldTables_.contains(query.table); });
}

} // namespace keldra::devserver
