/*
 * Runs the migrations on real SQLite files in temporary folders and compares the outcome with a
 * schema written out by hand. actualTables and actualIndexes turn SQLite's own catalogue into the
 * same short strings that expectedTables and expectedIndexes hold, so comparing two maps finds a
 * difference. Tests pass migrate a number to stop after that many steps, or nullopt to run to the
 * end; between two such calls they plant rows and then look at what the later steps made of them.
 * A new migration needs the expected layout, the step counts and the last identifier changed
 * together.
 */
#include "storage/DatabaseError.h"
#include "storage/DatabaseMigrator.h"
#include "support/TestClock.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace keldra {
namespace {

using Columns = std::vector<std::string>;

// The expected layout: each column as "name TYPE [NOT NULL] [DEFAULT x] [PK]", in table order.
const std::map<std::string, Columns>& expectedTables()
{
    static const std::map<std::string, Columns> tables{
        {"transcript",
         {"id TEXT NOT NULL PK", "name TEXT", "editedName TEXT", "date TEXT", "status TEXT", "summary TEXT",
          "duration REAL", "eventId TEXT", "fileExists INTEGER NOT NULL DEFAULT 0",
          "isDeleted INTEGER NOT NULL DEFAULT 0", "isFavorite INTEGER NOT NULL DEFAULT 0", "notionMeetingId TEXT",
          "userNotes TEXT", "workspaceId TEXT", "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL",
          "deletedAt TEXT", "data TEXT", "file TEXT", "rawOutput TEXT", "editedOutput TEXT", "output TEXT",
          "meeting TEXT", "processingStatus TEXT", "progress TEXT", "detailVersion TEXT", "captureType TEXT",
          "captureInputs TEXT"}},
        {"task",
         {"id TEXT NOT NULL PK", "name TEXT NOT NULL", "contentHash TEXT", "description TEXT",
          "status TEXT NOT NULL DEFAULT 'todo'", "priority TEXT", "tags TEXT", "dueDate TEXT", "completedAt TEXT",
          "isFavorite INTEGER NOT NULL DEFAULT 0", "memoryId TEXT", "transcriptId TEXT", "workspaceId TEXT",
          "data TEXT", "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL", "deletedAt TEXT",
          "processingStatus TEXT", "progress TEXT", "detailVersion TEXT", "generation INTEGER NOT NULL DEFAULT 0"}},
        {"conversation",
         {"id TEXT NOT NULL PK", "name TEXT NOT NULL", "editedName TEXT", "type TEXT NOT NULL", "transcriptId TEXT",
          "memoryId TEXT", "workspaceId TEXT", "data TEXT", "isFavorite INTEGER NOT NULL DEFAULT 0",
          "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL", "deletedAt TEXT", "tags TEXT",
          "processingStatus TEXT", "progress TEXT", "detailVersion TEXT"}},
        {"message",
         {"id TEXT NOT NULL PK", "type TEXT NOT NULL", "subtype TEXT", "sender TEXT NOT NULL", "date TEXT NOT NULL",
          "query TEXT", "queryOptions TEXT", "sources TEXT", "transcriptId TEXT", "conversationId TEXT", "data TEXT",
          "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL", "deletedAt TEXT", "processingStatus TEXT",
          "progress TEXT", "detailVersion TEXT"}},
        {"asset",
         {"id TEXT NOT NULL PK", "assetType TEXT NOT NULL", "title TEXT NOT NULL", "summary TEXT", "tags TEXT",
          "isFavorite INTEGER NOT NULL DEFAULT 0", "workspaceId TEXT", "conversationId TEXT",
          "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL", "deletedAt TEXT", "content TEXT",
          "contentHistory TEXT", "data TEXT", "attachments TEXT", "processingStatus TEXT", "progress TEXT",
          "taskId TEXT", "actionId TEXT", "detailVersion TEXT", "threadId TEXT", "draftState TEXT",
          "packetSummary TEXT", "workSummary TEXT"}},
        {"thread",
         {"id TEXT NOT NULL PK", "subject TEXT NOT NULL", "summary TEXT", "isFavorite INTEGER NOT NULL DEFAULT 0",
          "workspaceId TEXT", "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL", "deletedAt TEXT", "data TEXT",
          "date TEXT", "nodes TEXT", "metadata TEXT", "processingStatus TEXT", "progress TEXT",
          "detailVersion TEXT", "messageCount INTEGER NOT NULL DEFAULT 0", "ttsStatus TEXT NOT NULL DEFAULT 'none'",
          "listSection TEXT NOT NULL DEFAULT 'other'", "icon TEXT", "newEmailCount INTEGER NOT NULL DEFAULT 0"}},
        {"workspace",
         {"id TEXT NOT NULL PK", "name TEXT NOT NULL", "isFavorite INTEGER NOT NULL DEFAULT 0", "data TEXT",
          "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL", "deletedAt TEXT", "processingStatus TEXT",
          "progress TEXT", "detailVersion TEXT"}},
        {"stored_calendar_event",
         {"id TEXT NOT NULL PK", "url TEXT", "calendarId TEXT", "workspaceId TEXT", "transcriptId TEXT",
          "data TEXT", "isFavorite INTEGER NOT NULL DEFAULT 0", "createdAt TEXT NOT NULL",
          "updatedAt TEXT NOT NULL", "deletedAt TEXT", "tags TEXT", "participants TEXT", "processingStatus TEXT",
          "progress TEXT", "detailVersion TEXT"}},
        {"electric_sync_state", {"tableName TEXT NOT NULL PK", "offset TEXT NOT NULL", "handle TEXT", "cursor TEXT"}},
        {"local_cleanups", {"key TEXT NOT NULL PK", "ranAt TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP"}},
        {"codex_reply",
         {"id INTEGER PK", "designId TEXT NOT NULL", "attemptId TEXT NOT NULL", "investigationId TEXT",
          "text TEXT NOT NULL", "truncated BOOLEAN NOT NULL DEFAULT 0", "atMs INTEGER NOT NULL"}},
        {"codex_question",
         {"investigationId TEXT PK", "designRunId TEXT", "question TEXT", "state TEXT NOT NULL", "detail TEXT",
          "askedAtMs INTEGER", "finishedAtMs INTEGER"}},
        {"notebook_cell",
         {"id TEXT NOT NULL PK", "assetId TEXT NOT NULL", "orderKey TEXT NOT NULL", "kind TEXT NOT NULL",
          "language TEXT", "executable INTEGER NOT NULL DEFAULT 0", "source TEXT NOT NULL DEFAULT ''",
          "attributes TEXT", "metadata TEXT", "revision INTEGER NOT NULL DEFAULT 1", "updatedBy TEXT NOT NULL",
          "createdAt TEXT NOT NULL", "updatedAt TEXT NOT NULL", "deletedAt TEXT"}},
        {"kernel_session",
         {"id TEXT NOT NULL PK", "assetId TEXT NOT NULL", "deviceId TEXT NOT NULL", "imageDigest TEXT NOT NULL",
          "startedAt TEXT NOT NULL", "endedAt TEXT", "endReason TEXT"}},
        {"notebook_run",
         {"id TEXT NOT NULL PK", "assetId TEXT NOT NULL", "kind TEXT NOT NULL", "requestedBy TEXT NOT NULL",
          "requestTurnId TEXT", "manifest TEXT NOT NULL", "sessionId TEXT", "imageDigest TEXT",
          "status TEXT NOT NULL", "claimedByDevice TEXT", "attemptId TEXT", "leaseExpiresAt TEXT",
          "createdAt TEXT NOT NULL", "expiresAt TEXT NOT NULL", "startedAt TEXT", "finishedAt TEXT"}},
        {"notebook_execution",
         {"id TEXT NOT NULL PK", "runId TEXT NOT NULL", "assetId TEXT NOT NULL", "cellId TEXT NOT NULL",
          "revision INTEGER NOT NULL", "order INTEGER NOT NULL", "sessionId TEXT", "executionSeq INTEGER",
          "executionCount INTEGER", "status TEXT NOT NULL", "startedAt TEXT", "finishedAt TEXT"}},
        {"notebook_output",
         {"id TEXT NOT NULL PK", "executionId TEXT NOT NULL", "assetId TEXT NOT NULL", "cellId TEXT NOT NULL",
          "index INTEGER NOT NULL", "outputType TEXT NOT NULL", "name TEXT", "text TEXT", "data TEXT",
          "metadata TEXT", "executionCount INTEGER", "ename TEXT", "evalue TEXT", "traceback TEXT",
          "displayId TEXT", "truncated INTEGER NOT NULL DEFAULT 0", "blobRef TEXT", "createdAt TEXT NOT NULL"}},
        {"notebook_result",
         {"id TEXT NOT NULL PK", "executionId TEXT NOT NULL", "assetId TEXT NOT NULL", "cellId TEXT NOT NULL",
          "name TEXT", "ref TEXT NOT NULL", "schema TEXT NOT NULL", "rowCount INTEGER NOT NULL", "storageRef TEXT",
          "previewRows TEXT NOT NULL", "inputs TEXT", "createdAt TEXT NOT NULL"}},
        {"notebook_file",
         {"id TEXT NOT NULL PK", "assetId TEXT NOT NULL", "name TEXT NOT NULL", "format TEXT NOT NULL",
          "bytes INTEGER NOT NULL", "sha256 TEXT NOT NULL", "storageRef TEXT NOT NULL", "profile TEXT",
          "attachedBy TEXT NOT NULL", "createdAt TEXT NOT NULL", "uploadedAt TEXT"}},
        {"work_seen", {"assetId TEXT NOT NULL PK", "seenAt DATETIME NOT NULL"}},
        {"database_origin", {"id INTEGER PK", "server TEXT NOT NULL"}},
        {"message_newest_reply",
         {"conversationId TEXT NOT NULL PK", "processingStatus TEXT", "progress TEXT", "updatedAt TEXT NOT NULL"}},
        {"recording_follow_up",
         {"memoryId TEXT NOT NULL PK", "step TEXT NOT NULL PK", "file TEXT", "captureType TEXT", "captureInputs TEXT",
          "request TEXT", "starts INTEGER NOT NULL DEFAULT 0"}},
        // Ours and SQLite's: the bookkeeping table and AUTOINCREMENT's counters.
        {"keldra_migrations", {"identifier TEXT NOT NULL PK"}},
        {"sqlite_sequence", {"name ", "seq "}},
    };
    return tables;
}

// Name -> "table(column, column DESC)" of every index we create (not SQLite's automatic ones).
const std::map<std::string, std::string>& expectedIndexes()
{
    // The order of the columns is part of what is checked, since an index serves a query by its
    // leading columns. Indexes that SQLite makes by itself for primary keys and unique constraints
    // are left out on both sides.
    static const std::map<std::string, std::string> indexes{
        {"idx_conversation_deleted_updated_at", "conversation(deletedAt, updatedAt DESC)"},
        {"idx_asset_conversation_deleted_at", "asset(conversationId, deletedAt)"},
        {"idx_message_conversation_deleted_date", "message(conversationId, deletedAt, date DESC, createdAt DESC)"},
        {"idx_message_conversation_deleted_created", "message(conversationId, deletedAt, createdAt DESC, sender)"},
        {"idx_message_newest_reply", "message(conversationId, createdAt DESC, sender, deletedAt)"},
        {"idx_asset_task_action_created", "asset(taskId, actionId, createdAt DESC)"},
        {"idx_asset_threadId", "asset(threadId, assetType, deletedAt)"},
        {"idx_codex_reply_atMs", "codex_reply(atMs)"},
        {"idx_thread_live_date", "thread(date, id, subject, deletedAt)"},
        {"idx_task_live_due_date", "task(dueDate, id, name, status, deletedAt)"},
        {"idx_transcript_live_date", "transcript(date, id, editedName, name, duration, deletedAt, isDeleted)"},
        {"notebook_cell_on_assetId", "notebook_cell(assetId)"},
        {"kernel_session_on_assetId", "kernel_session(assetId)"},
        {"notebook_run_on_assetId", "notebook_run(assetId)"},
        {"notebook_execution_on_runId", "notebook_execution(runId)"},
        {"notebook_execution_on_assetId", "notebook_execution(assetId)"},
        {"notebook_output_on_executionId", "notebook_output(executionId)"},
        {"notebook_output_on_assetId", "notebook_output(assetId)"},
        {"notebook_result_on_executionId", "notebook_result(executionId)"},
        {"notebook_result_on_assetId", "notebook_result(assetId)"},
        {"notebook_file_on_assetId", "notebook_file(assetId)"},
    };
    return indexes;
}

// Builds each column's text from the pieces SQLite reports. For task.isFavorite these are the
// name, the type, a set not-null flag and the default 0, which gives "isFavorite INTEGER NOT NULL
// DEFAULT 0".
std::map<std::string, Columns> actualTables(SQLite::Database& db)
{
    std::map<std::string, Columns> tables;
    // Lists SQLite's own sqlite_sequence as well, which is why the expected map has an entry for
    // it.
    SQLite::Statement list(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (list.executeStep()) {
        const std::string table = list.getColumn(0).getString();
        SQLite::Statement info(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
        info.bind(1, table);
        // Creates the entry if it is missing, and the reference stays valid while other tables are
        // added, because a std::map does not move its elements.
        Columns& columns = tables[table];
        while (info.executeStep()) {
            // The space is added even when the type is empty, so an untyped column called seq
            // reads "seq ".
            std::string text = info.getColumn(0).getString() + ' ' + info.getColumn(1).getString();
            if (info.getColumn(2).getInt())
                text += " NOT NULL";
            // A null here means that the column has no default; a default comes back as the text
            // of its SQL expression, such as CURRENT_TIMESTAMP.
            if (!info.getColumn(3).isNull())
                text += " DEFAULT " + info.getColumn(3).getString();
            // The value is the column's place in the primary key, starting at 1, and 0 outside it.
            // The second column of a compound key reports 2 and still counts.
            if (info.getColumn(4).getInt())
                text += " PK";
            columns.push_back(text);
        }
    }
    return tables;
}

// Writes each index as the table name with its columns in brackets, for example
// "message(conversationId, deletedAt, createdAt DESC, sender)".
std::map<std::string, std::string> actualIndexes(SQLite::Database& db)
{
    std::map<std::string, std::string> indexes;
    // In LIKE an underscore matches any one character, so the underscores are escaped to match
    // literally. The C++ string needs each backslash doubled.
    SQLite::Statement list(db, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' "
                               "AND name NOT LIKE 'sqlite\\_autoindex\\_%' ESCAPE '\\'");
    while (list.executeStep()) {
        const std::string name = list.getColumn(0).getString();
        // index_xinfo also reports columns that SQLite stores in the index without their being
        // part of its key, such as the rowid; key = 1 leaves them out. seqno gives the order
        // inside the index, on which the comparison depends.
        SQLite::Statement info(db, "SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
        info.bind(1, name);
        std::string columns;
        while (info.executeStep()) {
            if (!columns.empty())
                columns += ", ";
            columns += info.getColumn(0).getString() + (info.getColumn(1).getInt() ? " DESC" : "");
        }
        indexes[name] = list.getColumn(1).getString() + '(' + columns + ')';
    }
    return indexes;
}

// The count must not be larger than the list, as the end of the range is computed without a check.
std::vector<QString> firstIdentifiers(int count)
{
    const auto& all = DatabaseMigrator::identifiers();
    return {all.begin(), all.begin() + count};
}

// The statement has to give at least one row, which a COUNT query does even on an empty table.
int count(SQLite::Database& db, const std::string& sql)
{
    return db.execAndGet(sql).getInt();
}

// Stores a made-up sync position. Only the key matters to the tests; the column offset is quoted
// because its name is an SQL keyword.
void putSyncPosition(SQLite::Database& db, const char* key)
{
    SQLite::Statement insert(db, "INSERT INTO electric_sync_state (tableName, \"offset\") VALUES (?, '12_3')");
    insert.bind(1, key);
    insert.exec();
}

// Sorted by name, so expected lists must be alphabetical and do not depend on the order of
// insertion.
std::vector<std::string> syncKeys(SQLite::Database& db)
{
    std::vector<std::string> keys;
    SQLite::Statement query(db, "SELECT tableName FROM electric_sync_state ORDER BY tableName");
    while (query.executeStep())
        keys.push_back(query.getColumn(0).getString());
    return keys;
}

class DatabaseMigratorTest : public ::testing::Test {
protected:
    // Every call in one test opens the same path and creates the file if it is not there. A test
    // can therefore put its own contents at that path first and then open them.
    SQLite::Database open()
    {
        return SQLite::Database(dir_.filePath(QStringLiteral("keldra.sqlite")).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }

    QTemporaryDir dir_;
    // A fixed time makes the row written by a migration predictable. The 89 milliseconds show that
    // the fraction is padded to three digits: ".089".
    test::TestClock clock_{timestamp::fromQDateTime(
        QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc()))};
};

TEST_F(DatabaseMigratorTest, NewFileHasExactlyTheSchemaTheIndexesAndTheRows)
{
    auto db = open();
    // Without a step count every known migration runs.
    DatabaseMigrator::migrate(db, std::nullopt, clock_);

    EXPECT_EQ(actualTables(db), expectedTables());
    EXPECT_EQ(actualIndexes(db), expectedIndexes());
    EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db), DatabaseMigrator::identifiers());
    // The count and both ends of the list are pinned, so a step that is added, dropped or put in
    // at either end shows up here and not just through its effect on the tables.
    EXPECT_EQ(DatabaseMigrator::identifiers().size(), 32u);
    EXPECT_EQ(DatabaseMigrator::identifiers().front(), QStringLiteral("v1_create_tables"));
    EXPECT_EQ(DatabaseMigrator::identifiers().back(), QStringLiteral("v32_add_recording_follow_up"));

    // The migrations themselves insert one row, under a key that is a marker and not an ordinary
    // asset id, stamped with the time of the clock passed in.
    EXPECT_EQ(db.execAndGet("SELECT assetId || '=' || seenAt FROM work_seen").getString(),
              "*floor*=2025-03-04 05:06:07.089");
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM work_seen"), 1);
    // Apart from the marker row a new file carries no data over: no sync position and no server
    // binding, which is written elsewhere.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM electric_sync_state"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM database_origin"), 0);
    // The only unique constraint besides the primary keys.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master m, pragma_index_list(m.name) i "
                        "WHERE m.type = 'table' AND i.origin = 'u'"),
              1);
    // Places that one constraint on the task table. It needs checks of its own because neither
    // comparison above can see it: the column text has no word for it, and the index behind it is
    // one of SQLite's automatic ones.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM pragma_index_list('task') WHERE origin = 'u'"), 1);
}

TEST_F(DatabaseMigratorTest, ASecondRunAppliesNothingAndKeepsTheFloorRow)
{
    auto db = open();
    DatabaseMigrator::migrate(db, std::nullopt, clock_);
    // A day later the marker row would read 2025-03-05 if the step that writes it ran again, so
    // the unchanged date shows that the second call skipped it.
    clock_.advance(std::chrono::hours(24));
    DatabaseMigrator::migrate(db, std::nullopt, clock_);

    // Each identifier is recorded once, so the number stays at 32 after the second run.
    EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db).size(), 32u);
    EXPECT_EQ(db.execAndGet("SELECT seenAt FROM work_seen WHERE assetId = '*floor*'").getString(),
              "2025-03-04 05:06:07.089");
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM work_seen"), 1);
}

// Files stopped after N steps upgrade to the same schema as a new file.
TEST_F(DatabaseMigratorTest, OlderFilesUpgradeToTheFullSchema)
{
    for (const int stoppedAfter : {1, 11, 21, 22, 24, 25, 26, 28, 29, 31}) {
        SCOPED_TRACE(stoppedAfter);
        // A fresh folder for each pass, declared before the database so that the connection is
        // closed before the folder is deleted.
        QTemporaryDir dir;
        SQLite::Database db(dir.filePath(QStringLiteral("old.sqlite")).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Leaves a file as a build with that many steps would have left it; the identifiers
        // recorded so far are the first ones of the list, in order.
        DatabaseMigrator::migrate(db, stoppedAfter, clock_);
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db), firstIdentifiers(stoppedAfter));
        // The table comes with step 26, so it is missing after 25 steps and present after 26. This
        // shows that the stop really takes effect at the number given.
        EXPECT_EQ(db.tableExists("database_origin"), stoppedAfter >= 26);

        // Carries on after the last recorded step. Running the earlier ones again would meet
        // tables that already exist.
        DatabaseMigrator::migrate(db, std::nullopt, clock_);
        EXPECT_EQ(actualTables(db), expectedTables());
        EXPECT_EQ(actualIndexes(db), expectedIndexes());
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db), DatabaseMigrator::identifiers());
        // The marker row must be there exactly once whether its step ran in the first call or the
        // second.
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM work_seen WHERE assetId = '*floor*'"), 1);
    }
}

TEST_F(DatabaseMigratorTest, ForcedResyncsClearOnlyTheirPositions)
{
    {
        auto db = open();
        DatabaseMigrator::migrate(db, 1, clock_);
        // Planted as soon as the table exists. Step 2 leaves the position alone, and by the end of
        // step 6 it has been cleared, so that thread data is fetched from the start again.
        putSyncPosition(db, "thread");
        DatabaseMigrator::migrate(db, 2, clock_);
        EXPECT_EQ(syncKeys(db), std::vector<std::string>{"thread"});
        DatabaseMigrator::migrate(db, 6, clock_);
        EXPECT_TRUE(syncKeys(db).empty());
    }
    QTemporaryDir dir;
    SQLite::Database db(dir.filePath(QStringLiteral("at11.sqlite")).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The keys go in at this point, past the earlier clearing, so whatever disappears from here on
    // is the work of later steps.
    DatabaseMigrator::migrate(db, 11, clock_);
    for (const char* key : {"asset", "thread", "task", "task-generation-1", "transcript"})
        putSyncPosition(db, key);
    DatabaseMigrator::migrate(db, 13, clock_);
    // Steps 12 and 13 clear asset and thread between them and touch nothing else.
    EXPECT_EQ(syncKeys(db), (std::vector<std::string>{"task", "task-generation-1", "transcript"}));
    DatabaseMigrator::migrate(db, std::nullopt, clock_);
    // A step after 13 also clears transcript. Both task keys last to the end, including the one
    // with a suffix, so clearing goes by the key and does not sweep the table.
    EXPECT_EQ(syncKeys(db), (std::vector<std::string>{"task", "task-generation-1"}));
}

TEST_F(DatabaseMigratorTest, ThreadRowsFromBeforeMigration8GetTheColumnDefaults)
{
    auto db = open();
    DatabaseMigrator::migrate(db, 7, clock_);
    // The row is written while the four columns read below do not exist yet. They are added as NOT
    // NULL with defaults, and the existing row takes those defaults.
    db.exec("INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('t1', 'S', 'c', 'u')");
    DatabaseMigrator::migrate(db, std::nullopt, clock_);
    // Joined without separators, the values 0, none, other and 0 read "0noneother0".
    EXPECT_EQ(db.execAndGet("SELECT messageCount || ttsStatus || listSection || newEmailCount FROM thread")
                  .getString(),
              "0noneother0");
}

TEST_F(DatabaseMigratorTest, TextFlagRepairTouchesOnlyTextFlagsOfIntegerAndBooleanColumns)
{
    auto db = open();
    DatabaseMigrator::migrate(db, 21, clock_);
    // SQLite keeps text in an INTEGER column when it does not look like a number, so these flags
    // are stored as 't', 'f' and 'true'. The same letters stand in status, a text column, where
    // they are real data and have to stay.
    db.exec("INSERT INTO transcript (id, status, isFavorite, createdAt, updatedAt) VALUES "
            "('a', 't', 't', 'c', 'u'), ('b', 'f', 'f', 'c', 'u'), ('c', 'true', 1, 'c', 'u'), "
            "('d', 'x', 'true', 'c', 'u')");
    // The truncated column is declared BOOLEAN, so the repair has to cover that type as well as
    // INTEGER.
    db.exec("INSERT INTO codex_reply (designId, attemptId, text, truncated, atMs) VALUES "
            "('d', 'a', 't', 't', 1), ('d', 'a', 'f', 'f', 2)");
    // An integer column that is not a flag by its name, and one null, to see that a missing value
    // is not turned into 0.
    db.exec("INSERT INTO codex_question (investigationId, state, askedAtMs) VALUES ('q1', 't', 't'), ('q2', 'f', NULL)");

    DatabaseMigrator::migrate(db, 22, clock_);

    // typeof is read as well because the value alone, fetched as a string, does not tell an
    // integer from text.
    SQLite::Statement transcripts(db, "SELECT status, isFavorite, typeof(isFavorite) FROM transcript ORDER BY id");
    std::vector<std::string> rows;
    while (transcripts.executeStep())
        rows.push_back(transcripts.getColumn(0).getString() + '|' + transcripts.getColumn(1).getString() + '|'
                       + transcripts.getColumn(2).getString());
    // In rows a and b the flag becomes 1 and 0 while the status keeps its letter; c already held
    // an integer. Row d stays the text "true", since only the exact letters t and f are converted.
    EXPECT_EQ(rows, (std::vector<std::string>{"t|1|integer", "f|0|integer", "true|1|integer", "x|true|text"}));
    EXPECT_EQ(db.execAndGet("SELECT group_concat(text || truncated, ',') FROM codex_reply").getString(), "t1,f0");
    // ifnull makes the null visible; without it the joined text would be null and group_concat
    // would leave the row out.
    EXPECT_EQ(db.execAndGet("SELECT group_concat(state || ifnull(askedAtMs, 'null'), ',') FROM codex_question")
                  .getString(),
              "t1,fnull");
}

TEST_F(DatabaseMigratorTest, AFailingMigrationRollsBackWholeAndKeepsTheEarlierOnes)
{
    auto db = open();
    // One step short of the one that is to fail, so that step is the first to run in the next
    // call.
    DatabaseMigrator::migrate(db, 19, clock_);
    // A row from before the failure, which has to be there unchanged afterwards.
    putSyncPosition(db, "asset");
    // Migration 20 creates this table without IF NOT EXISTS, after the other notebook tables.
    db.exec("CREATE TABLE notebook_result (id TEXT)");

    try {
        // Step 20 gets as far as the table planted above, and its CREATE TABLE then fails because
        // the name is taken.
        DatabaseMigrator::migrate(db, std::nullopt, clock_);
        FAIL() << "the migration should fail";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::other);
        EXPECT_FALSE(error.userMessage().isEmpty());
    }
    // The 19 earlier steps stay recorded and step 20 is not, so the next call begins with step 20
    // again.
    EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db), firstIdentifiers(19));
    // This table and its index belong to the failed step and were made before the error, so their
    // absence shows a rollback of the whole step and not just of the failing statement.
    EXPECT_FALSE(db.tableExists("notebook_cell"));
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'notebook_cell_on_assetId'"), 0);
    EXPECT_EQ(syncKeys(db), std::vector<std::string>{"asset"});

    // With the obstacle gone the same connection completes the upgrade, which also shows that the
    // failure left no transaction open on it.
    db.exec("DROP TABLE notebook_result");
    DatabaseMigrator::migrate(db, std::nullopt, clock_);
    EXPECT_EQ(actualTables(db), expectedTables());
}

TEST_F(DatabaseMigratorTest, AFileFromANewerBuildIsRefusedUntouched)
{
    auto db = open();
    DatabaseMigrator::migrate(db, 3, clock_);
    // An identifier missing from the build's own list is what marks a file as newer. Its number
    // plays no part in this test beyond being unknown.
    db.exec("INSERT INTO keldra_migrations (identifier) VALUES ('v99_from_the_future')");

    try {
        DatabaseMigrator::migrate(db, std::nullopt, clock_);
        FAIL() << "a newer schema should be refused";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::newerSchema);
    }
    // Three applied steps and the planted identifier make four: nothing was added and nothing was
    // taken out.
    EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(db).size(), 4u);
    // This table comes from a step after the third, so its absence shows that the refusal came
    // before any pending step ran.
    EXPECT_FALSE(db.tableExists("local_cleanups"));
}

TEST_F(DatabaseMigratorTest, AFileThatIsNotADatabaseGivesAClearError)
{
    const QString path = dir_.filePath(QStringLiteral("keldra.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Put in place before the database is opened. The bytes lack the header that SQLite expects at
    // the start of its files.
    file.write(QByteArray(4096, 'x'));
    file.close();

    // Opening succeeds, because SQLite does not read the file's contents until the first statement
    // needs them. That is why this line stands outside the try and the error has to come from
    // migrate.
    auto db = open();
    try {
        DatabaseMigrator::migrate(db, std::nullopt, clock_);
        FAIL() << "a file that is not a database should be refused";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::notADatabase);
        // The wording meant for the user is compared in full, so a change of the message has to be
        // made here too.
        EXPECT_EQ(error.userMessage(), QStringLiteral("The local database file is damaged or is not a database."));
    }
}

} // namespace
} // namespace keldra
