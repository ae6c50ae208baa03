/*
 * Brings a database file to the current schema by running an ordered list of named steps. Each
 * step runs in its own transaction together with the row that records its name, so after a failure
 * the earlier steps stay and the next run resumes at the one that failed. migrate() first compares
 * the recorded names with the list and then applies those that are missing, in list order. Many
 * steps that add columns also delete stored sync positions, so that rows already in the file are
 * fetched again with the new values.
 */
#include "DatabaseMigrator.h"

#include "DatabaseError.h"
#include "core/Console.h"
#include "core/Timestamp.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace keldra {

namespace {

using Steps = void (*)(SQLite::Database&, const Clock&);

// The identifier is what a file stores to say that the steps ran. Renaming one that files already
// hold makes migrate() take those files for newer ones and refuse them.
struct Migration {
    const char* identifier;
    Steps steps;
};

// Identifiers of our own schema only: never names from outside the program.
std::string quotedName(std::string_view name)
{
    std::string text = "\"";
    for (const char c : name) {
        text += c;
        // A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
        if (c == '"')
            text += '"';
    }
    return text + '"';
}

// ADD COLUMN has no IF NOT EXISTS in SQLite, so adding a column twice fails the whole step. A NOT
// NULL definition must bring a default that is not NULL, because the rows already stored take it.
void addColumn(SQLite::Database& db, std::string_view table, std::string_view column,
               std::string_view definition = "TEXT")
{
    db.exec("ALTER TABLE " + quotedName(table) + " ADD COLUMN " + quotedName(column) + ' ' + std::string(definition));
}

void addTextColumns(SQLite::Database& db, std::string_view table, std::initializer_list<std::string_view> columns)
{
    for (const auto column : columns)
        addColumn(db, table, column);
}

// A forced resync: the shape sync starts these keys again from the beginning.
void clearAllSyncPositions(SQLite::Database& db)
{
    db.exec("DELETE FROM \"electric_sync_state\"");
}

// Deletes the position of one table, matched by its exact name; the others continue where they
// were. A table without a stored position is no failure, since the DELETE then matches no row.
void clearSyncPosition(SQLite::Database& db, const char* table)
{
    SQLite::Statement remove(db, "DELETE FROM \"electric_sync_state\" WHERE \"tableName\" = ?");
    remove.bind(1, table);
    remove.exec();
}

// The index is named after both parts, as in "notebook_cell_on_assetId". A name already in use
// fails the step.
void createSingleColumnIndex(SQLite::Database& db, std::string_view table, std::string_view column)
{
    const std::string name = std::string(table) + "_on_" + std::string(column);
    db.exec("CREATE INDEX " + quotedName(name) + " ON " + quotedName(table) + '(' + quotedName(column) + ')');
}

// These definitions must stay as they are, because later steps add to them: a column written in
// here as well would make its ADD COLUMN fail on every new file. There is no IF NOT EXISTS, so a
// file that holds one of the tables without the record of this step is refused with an error and
// rolled back.
void v1CreateTables(SQLite::Database& db, const Clock&)
{
    db.exec(R"(CREATE TABLE "transcript" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "name" TEXT,
  "editedName" TEXT,
  "date" TEXT,
  "status" TEXT,
  "summary" TEXT,
  "duration" REAL,
  "eventId" TEXT,
  "fileExists" INTEGER NOT NULL DEFAULT 0,
  "isDeleted" INTEGER NOT NULL DEFAULT 0,
  "isFavorite" INTEGER NOT NULL DEFAULT 0,
  "notionMeetingId" TEXT,
  "userNotes" TEXT,
  "workspaceId" TEXT,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    // UNIQUE on contentHash stops two tasks with the same hash, but any number of tasks may have
    // none, since SQLite counts NULLs as different from each other.
    db.exec(R"(CREATE TABLE "task" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "name" TEXT NOT NULL,
  "contentHash" TEXT UNIQUE,
  "description" TEXT,
  "status" TEXT NOT NULL DEFAULT 'todo',
  "priority" TEXT,
  "tags" TEXT,
  "dueDate" TEXT,
  "completedAt" TEXT,
  "isFavorite" INTEGER NOT NULL DEFAULT 0,
  "memoryId" TEXT,
  "transcriptId" TEXT,
  "workspaceId" TEXT,
  "data" TEXT,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    db.exec(R"(CREATE TABLE "conversation" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "name" TEXT NOT NULL,
  "editedName" TEXT,
  "type" TEXT NOT NULL,
  "transcriptId" TEXT,
  "memoryId" TEXT,
  "workspaceId" TEXT,
  "data" TEXT,
  "isFavorite" INTEGER NOT NULL DEFAULT 0,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    db.exec(R"(CREATE TABLE "message" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "type" TEXT NOT NULL,
  "subtype" TEXT,
  "sender" TEXT NOT NULL,
  "date" TEXT NOT NULL,
  "query" TEXT,
  "queryOptions" TEXT,
  "sources" TEXT,
  "transcriptId" TEXT,
  "conversationId" TEXT,
  "data" TEXT,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    db.exec(R"(CREATE TABLE "asset" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "assetType" TEXT NOT NULL,
  "title" TEXT NOT NULL,
  "summary" TEXT,
  "tags" TEXT,
  "isFavorite" INTEGER NOT NULL DEFAULT 0,
  "workspaceId" TEXT,
  "conversationId" TEXT,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    db.exec(R"(CREATE TABLE "thread" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "subject" TEXT NOT NULL,
  "summary" TEXT,
  "isFavorite" INTEGER NOT NULL DEFAULT 0,
  "workspaceId" TEXT,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    db.exec(R"(CREATE TABLE "workspace" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "name" TEXT NOT NULL,
  "isFavorite" INTEGER NOT NULL DEFAULT 0,
  "data" TEXT,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    db.exec(R"(CREATE TABLE "stored_calendar_event" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "url" TEXT,
  "calendarId" TEXT,
  "workspaceId" TEXT,
  "transcriptId" TEXT,
  "data" TEXT,
  "isFavorite" INTEGER NOT NULL DEFAULT 0,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    // The table name is the key, so a table has at most one position, and deleting that row is all
    // a resync takes.
    db.exec(R"(CREATE TABLE "electric_sync_state" (
  "tableName" TEXT NOT NULL PRIMARY KEY,
  "offset" TEXT NOT NULL,
  "handle" TEXT
))");
}

// The column may be NULL, so positions stored before this step stay valid rows without a cursor.
void v2AddCursor(SQLite::Database& db, const Clock&)
{
    addColumn(db, "electric_sync_state", "cursor");
}

// No sync position is cleared here, so rows already stored keep NULL in the new columns until
// something writes them again.
void v3AddMissingColumns(SQLite::Database& db, const Clock&)
{
    addTextColumns(db, "conversation", {"tags"});
    addTextColumns(db, "stored_calendar_event", {"tags", "participants"});
    addTextColumns(db, "transcript", {"data"});
    addTextColumns(db, "thread", {"data", "date"});
}

void v4AddDetailAndProcessing(SQLite::Database& db, const Clock&)
{
    addTextColumns(db, "transcript",
                   {"file", "rawOutput", "editedOutput", "output", "meeting", "processingStatus", "progress"});
    addTextColumns(db, "task", {"processingStatus", "progress"});
    addTextColumns(db, "asset", {"content", "contentHistory", "data", "attachments"});
    addTextColumns(db, "thread", {"nodes", "metadata"});
}

void v5AddProcessingStatusAllTables(SQLite::Database& db, const Clock&)
{
    // transcript and task are left out because the step before gave them both columns, and a
    // second ADD COLUMN would fail.
    for (const char* table : {"asset", "conversation", "message", "thread", "workspace", "stored_calendar_event"})
        addTextColumns(db, table, {"processingStatus", "progress"});
}

void v6AddAssetTaskColumns(SQLite::Database& db, const Clock&)
{
    addTextColumns(db, "asset", {"taskId", "actionId"});
    // The positions go in the same transaction as the new columns: if the step fails, both are
    // undone and the sync does not start over for nothing.
    clearAllSyncPositions(db);
}

void v7AddDetailVersion(SQLite::Database& db, const Clock&)
{
    // These are all the tables of the first step except the sync positions themselves.
    for (const char* table : {"transcript", "task", "asset", "conversation", "message", "thread", "workspace",
                              "stored_calendar_event"})
        addTextColumns(db, table, {"detailVersion"});
    clearAllSyncPositions(db);
}

void v8AddThreadServerColumns(SQLite::Database& db, const Clock&)
{
    // Stored threads read as 0 messages and 'none' until the resync brings the server's values.
    addColumn(db, "thread", "messageCount", "INTEGER NOT NULL DEFAULT 0");
    addColumn(db, "thread", "ttsStatus", "TEXT NOT NULL DEFAULT 'none'");
    clearAllSyncPositions(db);
}

// The columns compared for equality come first and the sort columns last. Live conversations
// ordered by newest update, or the live messages of one conversation ordered by newest date, can
// then be read in index order without a sort.
void v9AddConversationLookupIndexes(SQLite::Database& db, const Clock&)
{
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_conversation_deleted_updated_at" ON "conversation"("deletedAt", "updatedAt" DESC))");
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_asset_conversation_deleted_at" ON "asset"("conversationId", "deletedAt"))");
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_message_conversation_deleted_date" ON "message"("conversationId", "deletedAt", "date" DESC, "createdAt" DESC))");
}

void v10AddThreadListSection(SQLite::Database& db, const Clock&)
{
    addColumn(db, "thread", "listSection", "TEXT NOT NULL DEFAULT 'other'");
    clearAllSyncPositions(db);
}

void v11AddTaskGeneration(SQLite::Database& db, const Clock&)
{
    // Stored tasks begin at generation 0, and no resync is asked for.
    addColumn(db, "task", "generation", "INTEGER NOT NULL DEFAULT 0");
    // The key lets a cleanup be recorded once. CURRENT_TIMESTAMP fills in the UTC time to the
    // second when the insert names no time.
    db.exec(R"(CREATE TABLE IF NOT EXISTS "local_cleanups" (
  "key" TEXT NOT NULL PRIMARY KEY,
  "ranAt" TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))");
}

void v12AddAssetThreadId(SQLite::Database& db, const Clock&)
{
    addColumn(db, "asset", "threadId");
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_asset_threadId" ON "asset"("threadId", "assetType", "deletedAt"))");
    // Just this table's position is cleared, where the steps before emptied the whole position
    // table: the other tables gained no column, so their rows need not be fetched again.
    clearSyncPosition(db, "asset");
}

void v13AddThreadIcon(SQLite::Database& db, const Clock&)
{
    addColumn(db, "thread", "icon");
    clearSyncPosition(db, "thread");
}

void v14AddTranscriptCaptureType(SQLite::Database& db, const Clock&)
{
    addColumn(db, "transcript", "captureType");
    clearSyncPosition(db, "transcript");
}

void v15AddThreadNewEmailCount(SQLite::Database& db, const Clock&)
{
    addColumn(db, "thread", "newEmailCount", "INTEGER NOT NULL DEFAULT 0");
    clearSyncPosition(db, "thread");
}

void v16AddAssetDraftState(SQLite::Database& db, const Clock&)
{
    addColumn(db, "asset", "draftState");
    clearSyncPosition(db, "asset");
}

void v17AddCodexReply(SQLite::Database& db, const Clock&)
{
    // AUTOINCREMENT keeps an id from being used again after its row is deleted. It also makes
    // SQLite create its internal sqlite_sequence table, which the flag repair further down has to
    // pass over.
    db.exec(R"(CREATE TABLE IF NOT EXISTS "codex_reply" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "designId" TEXT NOT NULL,
  "attemptId" TEXT NOT NULL,
  "investigationId" TEXT,
  "text" TEXT NOT NULL,
  "truncated" BOOLEAN NOT NULL DEFAULT 0,
  "atMs" INTEGER NOT NULL
))");
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_codex_reply_atMs" ON "codex_reply"("atMs"))");
}

void v18AddCodexQuestion(SQLite::Database& db, const Clock&)
{
    // An investigation has one row, so writing it again must update or replace that row. The
    // question and both times may be NULL, which lets a row exist before they are known.
    db.exec(R"(CREATE TABLE IF NOT EXISTS "codex_question" (
  "investigationId" TEXT PRIMARY KEY,
  "designRunId" TEXT,
  "question" TEXT,
  "state" TEXT NOT NULL,
  "detail" TEXT,
  "askedAtMs" INTEGER,
  "finishedAtMs" INTEGER
))");
}

void v19AddAssetPacketSummary(SQLite::Database& db, const Clock&)
{
    addColumn(db, "asset", "packetSummary");
    clearSyncPosition(db, "asset");
}

// The notebook tables point at each other by plain id columns without foreign keys. Rows can
// therefore be written in any order, and deleting a run or a cell does not delete what belongs to
// it.
void v20NotebookTables(SQLite::Database& db, const Clock&)
{
    db.exec(R"(CREATE TABLE "notebook_cell" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "assetId" TEXT NOT NULL,
  "orderKey" TEXT NOT NULL,
  "kind" TEXT NOT NULL,
  "language" TEXT,
  "executable" INTEGER NOT NULL DEFAULT 0,
  "source" TEXT NOT NULL DEFAULT '',
  "attributes" TEXT,
  "metadata" TEXT,
  "revision" INTEGER NOT NULL DEFAULT 1,
  "updatedBy" TEXT NOT NULL,
  "createdAt" TEXT NOT NULL,
  "updatedAt" TEXT NOT NULL,
  "deletedAt" TEXT
))");
    createSingleColumnIndex(db, "notebook_cell", "assetId");
    db.exec(R"(CREATE TABLE "kernel_session" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "assetId" TEXT NOT NULL,
  "deviceId" TEXT NOT NULL,
  "imageDigest" TEXT NOT NULL,
  "startedAt" TEXT NOT NULL,
  "endedAt" TEXT,
  "endReason" TEXT
))");
    createSingleColumnIndex(db, "kernel_session", "assetId");
    db.exec(R"(CREATE TABLE "notebook_run" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "assetId" TEXT NOT NULL,
  "kind" TEXT NOT NULL,
  "requestedBy" TEXT NOT NULL,
  "requestTurnId" TEXT,
  "manifest" TEXT NOT NULL,
  "sessionId" TEXT,
  "imageDigest" TEXT,
  "status" TEXT NOT NULL,
  "claimedByDevice" TEXT,
  "attemptId" TEXT,
  "leaseExpiresAt" TEXT,
  "createdAt" TEXT NOT NULL,
  "expiresAt" TEXT NOT NULL,
  "startedAt" TEXT,
  "finishedAt" TEXT
))");
    createSingleColumnIndex(db, "notebook_run", "assetId");
    // "order" here and "index" in the output table are SQL keywords, so statements that use these
    // columns must quote them.
    db.exec(R"(CREATE TABLE "notebook_execution" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "runId" TEXT NOT NULL,
  "assetId" TEXT NOT NULL,
  "cellId" TEXT NOT NULL,
  "revision" INTEGER NOT NULL,
  "order" INTEGER NOT NULL,
  "sessionId" TEXT,
  "executionSeq" INTEGER,
  "executionCount" INTEGER,
  "status" TEXT NOT NULL,
  "startedAt" TEXT,
  "finishedAt" TEXT
))");
    createSingleColumnIndex(db, "notebook_execution", "runId");
    // The asset's id is repeated on executions, outputs and results, each time with an index, so
    // everything of one notebook is found without joining through its runs.
    createSingleColumnIndex(db, "notebook_execution", "assetId");
    db.exec(R"(CREATE TABLE "notebook_output" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "executionId" TEXT NOT NULL,
  "assetId" TEXT NOT NULL,
  "cellId" TEXT NOT NULL,
  "index" INTEGER NOT NULL,
  "outputType" TEXT NOT NULL,
  "name" TEXT,
  "text" TEXT,
  "data" TEXT,
  "metadata" TEXT,
  "executionCount" INTEGER,
  "ename" TEXT,
  "evalue" TEXT,
  "traceback" TEXT,
  "displayId" TEXT,
  "truncated" INTEGER NOT NULL DEFAULT 0,
  "blobRef" TEXT,
  "createdAt" TEXT NOT NULL
))");
    createSingleColumnIndex(db, "notebook_output", "executionId");
    createSingleColumnIndex(db, "notebook_output", "assetId");
    db.exec(R"(CREATE TABLE "notebook_result" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "executionId" TEXT NOT NULL,
  "assetId" TEXT NOT NULL,
  "cellId" TEXT NOT NULL,
  "name" TEXT,
  "ref" TEXT NOT NULL,
  "schema" TEXT NOT NULL,
  "rowCount" INTEGER NOT NULL,
  "storageRef" TEXT,
  "previewRows" TEXT NOT NULL,
  "inputs" TEXT,
  "createdAt" TEXT NOT NULL
))");
    createSingleColumnIndex(db, "notebook_result", "executionId");
    createSingleColumnIndex(db, "notebook_result", "assetId");
}

void v21AddTranscriptCaptureInputs(SQLite::Database& db, const Clock&)
{
    addColumn(db, "transcript", "captureInputs");
    clearSyncPosition(db, "transcript");
}

// Older syncs stored some flags as the texts 't' and 'f': make every integer and boolean column of
// every table 1 or 0 again. The bookkeeping table is not ours to touch.
void v22RepairTextFlags(SQLite::Database& db, const Clock&)
{
    // The names are collected before the first UPDATE, so no table is changed while the schema
    // table is still being read.
    std::vector<std::string> tables;
    // In LIKE a bare underscore stands for any one character, hence the escape: 'sqlite\_%' leaves
    // out SQLite's internal tables such as sqlite_sequence, but not a table called "sqlitedata".
    SQLite::Statement listTables(db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> ?");
    listTables.bind(1, DatabaseMigrator::bookkeepingTable);
    while (listTables.executeStep())
        tables.push_back(listTables.getColumn(0).getString());

    for (const auto& table : tables) {
        std::vector<std::string> flagColumns;
        SQLite::Statement columns(db, "SELECT name, type FROM pragma_table_info(?)");
        columns.bind(1, table);
        while (columns.executeStep()) {
            // The declared type is matched by the text it contains, in any case: INTEGER and
            // BOOLEAN are taken, while TEXT, REAL and DATETIME are not.
            const QString type = QString::fromStdString(columns.getColumn(1).getString()).toUpper();
            if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("BOOL")))
                flagColumns.push_back(columns.getColumn(0).getString());
        }
        for (const auto& column : flagColumns) {
            const std::string name = quotedName(column);
            // An INTEGER column can hold 't' because SQLite stores text that does not look like a
            // number unchanged. The WHERE lets just the two texts through, so ELSE means 'f': 't'
            // becomes 1, 'f' becomes 0, and numbers and NULL are not written at all.
            db.exec("UPDATE " + quotedName(table) + " SET " + name + " = CASE " + name + " WHEN 't' THEN 1 ELSE 0 END\n"
                    + "WHERE " + name + " IN ('t', 'f')");
        }
    }
}

void v23NotebookFiles(SQLite::Database& db, const Clock&)
{
    db.exec(R"(CREATE TABLE "notebook_file" (
  "id" TEXT NOT NULL PRIMARY KEY,
  "assetId" TEXT NOT NULL,
  "name" TEXT NOT NULL,
  "format" TEXT NOT NULL,
  "bytes" INTEGER NOT NULL,
  "sha256" TEXT NOT NULL,
  "storageRef" TEXT NOT NULL,
  "profile" TEXT,
  "attachedBy" TEXT NOT NULL,
  "createdAt" TEXT NOT NULL,
  "uploadedAt" TEXT
))");
    createSingleColumnIndex(db, "notebook_file", "assetId");
}

void v24AddAssetWorkSummary(SQLite::Database& db, const Clock&)
{
    addColumn(db, "asset", "workSummary");
    clearSyncPosition(db, "asset");
}

// The database's own date text: "yyyy-MM-dd HH:mm:ss.SSS" in UTC.
std::string databaseDateText(Timestamp instant)
{
    // "zzz" pads the milliseconds to three digits, as in "07:08:09.050". All parts have a fixed
    // width, so comparing two such texts also compares their times.
    return timestamp::toQDateTime(instant).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

// The floor row marks every work item older than the file as seen.
void v25AddWorkSeen(SQLite::Database& db, const Clock& clock)
{
    db.exec(R"(CREATE TABLE IF NOT EXISTS "work_seen" (
  "assetId" TEXT NOT NULL PRIMARY KEY,
  "seenAt" DATETIME NOT NULL
))");
    // OR IGNORE leaves a floor that is already there at its earlier time.
    SQLite::Statement floor(db, "INSERT OR IGNORE INTO work_seen (assetId, seenAt) VALUES (?, ?)");
    // The floor shares the key column with the asset ids, so code that reads the table must tell
    // this key from a real asset.
    floor.bind(1, "*floor*");
    floor.bind(2, databaseDateText(clock.now()));
    floor.exec();
}

void v26DatabaseOrigin(SQLite::Database& db, const Clock&)
{
    // The CHECK and the key together hold the table to one row: a second insert fails on the CHECK
    // if its id is not 1 and on the key if it is.
    db.exec(R"(CREATE TABLE IF NOT EXISTS "database_origin" (
  "id" INTEGER PRIMARY KEY CHECK ("id" = 1),
  "server" TEXT NOT NULL
))");
}

// The work list's newest message of each conversation is found from this index alone: the sender
// is in it, so the user's own messages are passed over without reading their rows.
void v27AddMessageNewestIndex(SQLite::Database& db, const Clock&)
{
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_message_conversation_deleted_created" ON "message"("conversationId", "deletedAt", "createdAt" DESC, "sender"))");
}

// A plan step's running design is looked up by its task and action, newest first, on the main
// thread: without this index every asset row was read.
void v28AddAssetStepIndex(SQLite::Database& db, const Clock&)
{
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_asset_task_action_created" ON "asset"("taskId", "actionId", "createdAt" DESC))");
}

// The work list looks up each work asset's newest reply: holding only live messages the user did
// not send, this index gives it as the first entry of the conversation, with no messages to pass
// over. Its order among equal dates (sender, then row) is the one the older index gave; with the
// columns its condition names, the lookup reads no message row.
void v29AddMessageNewestReplyIndex(SQLite::Database& db, const Clock&)
{
    // SQLite uses a partial index just for reads whose own conditions imply the index's, so a
    // lookup has to state both that deletedAt is NULL and that the sender is not 'user'.
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_message_newest_reply" ON "message"("conversationId", "createdAt" DESC, "sender", "deletedAt") )"
            R"(WHERE "deletedAt" IS NULL AND "sender" <> 'user')");
}

// The conversation's newest reply as the reply index gives it, of equal dates the lower sender,
// then the earlier row, with what the work list reads of it. `also` narrows when it is looked for.
std::string newestReplyOf(const std::string& conversation, const std::string& also = {})
{
    // INDEXED BY turns an index that cannot be used into an error instead of a slow scan. The
    // triggers below contain this text, so dropping or renaming the index, or loosening the two
    // conditions, would make writes to message fail. The conversation is pasted in as SQL and must
    // be an expression such as NEW.conversationId, not a value.
    return "SELECT conversationId, processingStatus, progress, updatedAt FROM message INDEXED BY "
           "idx_message_newest_reply WHERE conversationId = "
        + conversation + " AND deletedAt IS NULL AND sender <> 'user'" + also
        + " ORDER BY createdAt DESC, sender, rowid LIMIT 1";
}

// Sets the conversation's row again from its messages: none when it has no reply.
std::string refreshNewestReply(const std::string& conversation, const std::string& also = {})
{
    // The old row must go first, or the insert would hit the primary key. When no reply is left
    // the SELECT yields nothing, and the conversation stays without a row. The extra condition
    // stands in both statements, so if it is false neither one changes anything.
    return "DELETE FROM message_newest_reply WHERE conversationId = " + conversation + also
        + ";\nINSERT INTO message_newest_reply " + newestReplyOf(conversation, also) + ";\n";
}

// Each conversation's newest reply, kept by triggers as messages are written, so the work list
// reads it with one lookup by conversation instead of a search of the reply index and a read of
// the message for each asset. A change of a column that chooses the reply or that the list reads
// sets the conversation's row again. Filled from the messages the file already holds.
void v30AddMessageNewestReply(SQLite::Database& db, const Clock&)
{
    // WITHOUT ROWID stores the row in the key's own tree, so finding the conversation also finds
    // its values.
    db.exec(R"(CREATE TABLE IF NOT EXISTS "message_newest_reply" (
  "conversationId" TEXT NOT NULL PRIMARY KEY,
  "processingStatus" TEXT,
  "progress" TEXT,
  "updatedAt" TEXT NOT NULL
) WITHOUT ROWID)");
    // The same choice as the triggers', ranked over every conversation at once.
    db.exec("INSERT INTO message_newest_reply\nSELECT conversationId, processingStatus, progress, updatedAt FROM (SELECT "
            "*, row_number() OVER (PARTITION BY conversationId ORDER BY createdAt DESC, sender, rowid) AS place FROM "
            "message WHERE conversationId IS NOT NULL AND deletedAt IS NULL AND sender <> 'user')\nWHERE place = 1");
    // Builds the test for a message that counts as a reply, for the row called NEW or OLD in a
    // trigger. It also asks for a conversation, since the kept table's key cannot be NULL. Writes
    // of the user's own or deleted messages thus skip the refresh.
    const auto isReply = [](const std::string& row) {
        return row + ".deletedAt IS NULL AND " + row + ".sender <> 'user' AND " + row + ".conversationId IS NOT NULL";
    };
    // The newest reply is looked up again rather than compared with the new one, so a message that
    // arrives late with an older date leaves the right reply in place.
    db.exec("CREATE TRIGGER IF NOT EXISTS message_newest_reply_insert AFTER INSERT ON message\nWHEN " + isReply("NEW")
            + " BEGIN\n" + refreshNewestReply("NEW.conversationId") + "END");
    // The trigger runs after the row is gone, so the lookup finds the next newest reply.
    db.exec("CREATE TRIGGER IF NOT EXISTS message_newest_reply_delete AFTER DELETE ON message\nWHEN " + isReply("OLD")
            + " BEGIN\n" + refreshNewestReply("OLD.conversationId") + "END");
    std::string changed;
    for (const char* column : {"conversationId", "createdAt", "sender", "deletedAt", "processingStatus", "progress", "updatedAt"}) {
        // IS NOT treats NULL as a value, where <> would give NULL and keep the trigger silent.
        // Setting deletedAt from NULL to a date must count as a change, as that takes the reply
        // away.
        changed += std::string(changed.empty() ? "" : " OR ") + "OLD." + column + " IS NOT NEW." + column;
    }
    // Testing both rows covers a reply that stops being one, as when it is marked deleted, and a
    // message that becomes one. If a reply moves from conversation A to B, the first refresh sets
    // A without it and the second sets B. If it stays in A, the second refresh's extra condition
    // is false. If it had no conversation, the first matches nothing and the second sets B.
    db.exec("CREATE TRIGGER IF NOT EXISTS message_newest_reply_update AFTER UPDATE ON message\nWHEN (" + isReply("OLD")
            + " OR " + isReply("NEW") + ") AND (" + changed + ") BEGIN\n" + refreshNewestReply("OLD.conversationId")
            + refreshNewestReply("NEW.conversationId", " AND NEW.conversationId IS NOT OLD.conversationId") + "END");
}

// Home's day and week read the live rows of a window by their stored date texts: each index holds
// only live dated rows, ordered by that text, with every column the read takes or tests, so a window
// is one range of one index and no row of the table is read. A dated row only: reads of every live
// row (search, the catalogue) must not take such an index and look each row up a second time.
void v31AddHomeTimeIndexes(SQLite::Database& db, const Clock&)
{
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_thread_live_date" ON "thread"("date", "id", "subject", "deletedAt") )"
            R"(WHERE "deletedAt" IS NULL AND "date" IS NOT NULL)");
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_task_live_due_date" ON "task"("dueDate", "id", "name", "status", )"
            R"("deletedAt") WHERE "deletedAt" IS NULL AND "dueDate" IS NOT NULL)");
    db.exec(R"(CREATE INDEX IF NOT EXISTS "idx_transcript_live_date" ON "transcript"("date", "id", "editedName", "name", )"
            R"("duration", "deletedAt", "isDeleted") WHERE "deletedAt" IS NULL AND "isDeleted" = 0)");
}

// What a recording's stop still owes the backend after its commit was sent, one row a step, each
// removed once the backend answered it or the starts gave up on it; local only, never synced. The
// commit's row keeps the request as it was sent.
void v32AddRecordingFollowUp(SQLite::Database& db, const Clock&)
{
    // The pair is the key, so a recording can owe several steps but each of them once, and the
    // rows of one recording lie next to each other.
    db.exec(R"(CREATE TABLE IF NOT EXISTS "recording_follow_up" (
  "memoryId" TEXT NOT NULL,
  "step" TEXT NOT NULL,
  "file" TEXT,
  "captureType" TEXT,
  "captureInputs" TEXT,
  "request" TEXT,
  "starts" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("memoryId", "step")
) WITHOUT ROWID)");
}

// New steps belong at the end. One put in the middle would run after its successors on files that
// already have those, and before them on new files. The list is built on first use and then
// shared.
const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> list{
        {"v1_create_tables", v1CreateTables},
        {"v2_add_cursor_to_electric_sync_state", v2AddCursor},
        {"v3_add_missing_columns", v3AddMissingColumns},
        {"v4_add_detail_and_processing_columns", v4AddDetailAndProcessing},
        {"v5_add_processing_status_all_tables", v5AddProcessingStatusAllTables},
        {"v6_add_asset_task_columns", v6AddAssetTaskColumns},
        {"v7_add_detail_version", v7AddDetailVersion},
        {"v8_add_thread_server_columns", v8AddThreadServerColumns},
        {"v9_add_conversation_lookup_indexes", v9AddConversationLookupIndexes},
        {"v10_add_thread_list_section", v10AddThreadListSection},
        {"v11_add_task_generation", v11AddTaskGeneration},
        {"v12_add_asset_thread_id", v12AddAssetThreadId},
        {"v13_add_thread_icon", v13AddThreadIcon},
        {"v14_add_transcript_capture_type", v14AddTranscriptCaptureType},
        {"v15_add_thread_new_email_count", v15AddThreadNewEmailCount},
        {"v16_add_asset_draft_state", v16AddAssetDraftState},
        {"v17_add_codex_reply", v17AddCodexReply},
        {"v18_add_codex_question", v18AddCodexQuestion},
        {"v19_add_asset_packet_summary", v19AddAssetPacketSummary},
        {"v20_notebook_tables", v20NotebookTables},
        {"v21_add_transcript_capture_inputs", v21AddTranscriptCaptureInputs},
        {"v22_repair_text_flags", v22RepairTextFlags},
        {"v23_notebook_files", v23NotebookFiles},
        {"v24_add_asset_work_summary", v24AddAssetWorkSummary},
        {"v25_add_work_seen", v25AddWorkSeen},
        {"v26_database_origin", v26DatabaseOrigin},
        {"v27_add_message_newest_index", v27AddMessageNewestIndex},
        {"v28_add_asset_step_index", v28AddAssetStepIndex},
        {"v29_add_message_newest_reply_index", v29AddMessageNewestReplyIndex},
        {"v30_add_message_newest_reply", v30AddMessageNewestReply},
        {"v31_add_home_time_indexes", v31AddHomeTimeIndexes},
        {"v32_add_recording_follow_up", v32AddRecordingFollowUp},
    };
    return list;
}

// This must remain an ordinary table with a rowid, because appliedIdentifiers() sorts by it.
void createBookkeepingTable(SQLite::Database& db)
{
    db.exec("CREATE TABLE IF NOT EXISTS " + quotedName(DatabaseMigrator::bookkeepingTable)
            + " (\"identifier\" TEXT NOT NULL PRIMARY KEY)");
}

// Runs one step and records it, both or neither: SQLite undoes schema changes on rollback like any
// others, and the transaction rolls back when an exception leaves this function.
void apply(SQLite::Database& db, const Migration& migration, const Clock& clock)
{
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    // No table declares foreign keys; deferring keeps a migration free to rebuild tables in any order.
    db.exec("PRAGMA defer_foreign_keys = ON");
    migration.steps(db, clock);
    SQLite::Statement record(db, "INSERT INTO " + quotedName(DatabaseMigrator::bookkeepingTable)
                                     + " (\"identifier\") VALUES (?)");
    record.bind(1, migration.identifier);
    record.exec();
    transaction.commit();
}

} // namespace

// The names come in the order in which the steps run, converted once and kept, so the reference
// stays valid.
const std::vector<QString>& DatabaseMigrator::identifiers()
{
    static const std::vector<QString> list = [] {
        std::vector<QString> names;
        for (const auto& migration : migrations())
            names.push_back(QString::fromLatin1(migration.identifier));
        return names;
    }();
    return list;
}

// The rowid grows with each insert, so the names come back in the order they were applied. A file
// without the table gives an empty list, which is how a new database looks. SQLite opens files
// lazily, so a file that is no database may show itself just at this read, as notADatabase.
std::vector<QString> DatabaseMigrator::appliedIdentifiers(SQLite::Database& db)
{
    try {
        if (!db.tableExists(bookkeepingTable))
            return {};
        std::vector<QString> applied;
        SQLite::Statement query(db, "SELECT \"identifier\" FROM " + quotedName(bookkeepingTable) + " ORDER BY rowid");
        while (query.executeStep())
            applied.push_back(QString::fromStdString(query.getColumn(0).getString()));
        return applied;
    } catch (...) {
        DatabaseError::rethrowTranslated(std::current_exception());
    }
}

void DatabaseMigrator::migrate(SQLite::Database& db, std::optional<int> stopAfter, const Clock& clock)
{
    const auto& known = identifiers();
    const auto applied = appliedIdentifiers(db);
    const QSet<QString> done(applied.begin(), applied.end());
    // This comes before the first write, so a file from a newer program is refused without being
    // changed, even by the bookkeeping table.
    for (const auto& identifier : applied) {
        if (std::find(known.begin(), known.end(), identifier) == known.end())
            throw DatabaseError(DatabaseError::Kind::newerSchema);
    }

    const auto& list = migrations();
    // stopAfter is a position in the list, not a number of steps to run: with the first 15
    // recorded, 20 applies the 16th to the 20th. A value past the end means all. A negative one is
    // raised to 0 before the conversion, since -3 as an unsigned size would be huge and select the
    // whole list.
    const std::size_t count = stopAfter ? std::min(list.size(), std::size_t(std::max(*stopAfter, 0))) : list.size();
    try {
        createBookkeepingTable(db);
    } catch (...) {
        DatabaseError::rethrowTranslated(std::current_exception());
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto& migration = list[i];
        // Each step is checked by name and not by how many are recorded, so one missing between
        // recorded steps is still applied.
        if (done.contains(QString::fromLatin1(migration.identifier)))
            continue;
        try {
            apply(db, migration, clock);
        } catch (const SQLite::Exception& e) {
            // By now the failed step has been rolled back. Throwing ends the loop, because later
            // steps may need the tables or columns this one adds. Exceptions that are not SQLite's
            // pass through without a log line.
            const auto error = DatabaseError::fromSQLite(e);
            // The log gets the kind and SQLite's generic text; the detailed message, which can
            // name tables and columns, travels in the thrown error alone.
            printLine(lcStorage, QtWarningMsg, QStringLiteral("[Database] Migration %1 failed: %2")
                          .arg(QString::fromLatin1(migration.identifier), error.description()));
            throw error;
        }
    }
}

} // namespace keldra
