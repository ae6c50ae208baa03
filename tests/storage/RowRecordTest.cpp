/*
 * Decodes SQLite rows into the storage records and checks the result against a schema built by the
 * real migrator. The fixture opens a new database for each test, fills rows from the schema's own
 * column list and decodes single rows through fromRow. On that base the tests cover mapping by
 * name, table defaults, missing or mistyped columns and lossless conversions. Two tests then keep
 * one RowReader across many rows, where a value left over from an earlier row would show. The last
 * one goes the other way and writes a record with insert before reading it back.
 */
#include "core/DecodingError.h"
#include "core/ServerDate.h"
#include "storage/AssetRecord.h"
#include "storage/ConversationRecord.h"
#include "storage/DatabaseMigrator.h"
#include "storage/MessageRecord.h"
#include "storage/RowReader.h"
#include "storage/TaskRecord.h"
#include "storage/ThreadRecord.h"
#include "storage/TranscriptRecord.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace keldra {
namespace {

// GoogleTest builds a new fixture object for each test, so rows inserted by one test are never
// seen by another.
class RowRecordTest : public testing::Test {
protected:
    RowRecordTest() : db(folder.filePath(QStringLiteral("keldra.sqlite")).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        // The tables have to exist before insertFullRow asks the schema for their columns.
        DatabaseMigrator::migrate(db);
    }

    // Fills every column of the table from the real schema: a text column with its own name, an
    // integer column with the given number (1 unless named), a real column with 2.5.
    void insertFullRow(const std::string& table, const std::map<std::string, int>& integers = {})
    {
        SQLite::Statement info(db, "SELECT \"name\", \"type\" FROM pragma_table_info(?)");
        info.bind(1, table);
        std::vector<std::pair<std::string, std::string>> columns;
        while (info.executeStep())
            columns.emplace_back(info.getColumn(0).getString(), info.getColumn(1).getString());
        // Names and placeholders grow side by side from the same list, so their positions agree:
        // columns id and name give "id", "name" and ?, ?.
        std::string names;
        std::string marks;
        for (const auto& [name, type] : columns) {
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
            marks += marks.empty() ? "?" : ", ?";
        }
        // Identifiers cannot be bound in SQL, so the table and column names are spliced in as
        // quoted text and only the values are parameters.
        SQLite::Statement insert(db, "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")");
        // SQLite counts parameters from 1 and the vector from 0, hence i + 1. A declared type
        // other than exactly TEXT or REAL takes the integer branch. An entry in integers is looked
        // up by column name there, so one that names a text column or no column at all has no
        // effect.
        for (int i = 0; i < int(columns.size()); ++i) {
            const auto& [name, type] = columns[i];
            if (type == "TEXT")
                insert.bind(i + 1, name);
            else if (type == "REAL")
                insert.bind(i + 1, 2.5);
            else
                insert.bind(i + 1, integers.count(name) ? integers.at(name) : 1);
        }
        insert.exec();
    }

    // Decodes just the first row of the query. The statement ends with this call, so the returned
    // record must own its values. The step is checked with EXPECT_TRUE because the ASSERT macros
    // return without a value and cannot be used in a function that returns a Record.
    template <class Record>
    Record readOne(const std::string& sql)
    {
        SQLite::Statement row(db, sql);
        EXPECT_TRUE(row.executeStep());
        return Record::fromRow(row);
    }

    // Must stay declared before db: members are initialised in declaration order and the database
    // path comes from this folder. Destruction runs in reverse, so the database is closed before
    // its directory is removed.
    QTemporaryDir folder;
    SQLite::Database db;
};

TEST_F(RowRecordTest, MapsEveryColumnByName)
{
    insertFullRow("asset");
    // Text columns hold their own names, so a field filled from the wrong text column breaks the
    // equality. A column added to the schema and the record has to be added to this literal as
    // well, since the row will hold a value where the literal has the field's default.
    EXPECT_TRUE(readOne<AssetRecord>("SELECT * FROM \"asset\"") == (AssetRecord{
        .id = "id", .detailVersion = "detailVersion", .assetType = "assetType", .title = "title",
        .summary = "summary", .content = "content", .contentHistory = "contentHistory", .data = "data",
        .attachments = "attachments", .tags = "tags", .isFavorite = true, .workspaceId = "workspaceId",
        .conversationId = "conversationId", .taskId = "taskId", .actionId = "actionId", .threadId = "threadId",
        .draftState = "draftState", .packetSummary = "packetSummary", .workSummary = "workSummary",
        .processingStatus = "processingStatus", .progress = "progress", .createdAt = "createdAt",
        .updatedAt = "updatedAt", .deletedAt = "deletedAt"}));

    insertFullRow("message");
    EXPECT_TRUE(readOne<MessageRecord>("SELECT * FROM \"message\"") == (MessageRecord{
        .id = "id", .detailVersion = "detailVersion", .type = "type", .subtype = "subtype", .sender = "sender",
        .date = "date", .query = "query", .queryOptions = "queryOptions", .sources = "sources",
        .transcriptId = "transcriptId", .conversationId = "conversationId", .data = "data",
        .processingStatus = "processingStatus", .progress = "progress", .createdAt = "createdAt",
        .updatedAt = "updatedAt", .deletedAt = "deletedAt"}));

    // The flag is 0 here and 1 in the asset row, so a mapping stuck on either value fails one of
    // the two comparisons.
    insertFullRow("conversation", {{"isFavorite", 0}});
    EXPECT_TRUE(readOne<ConversationRecord>("SELECT * FROM \"conversation\"") == (ConversationRecord{
        .id = "id", .detailVersion = "detailVersion", .name = "name", .editedName = "editedName", .type = "type",
        .transcriptId = "transcriptId", .memoryId = "memoryId", .workspaceId = "workspaceId", .data = "data",
        .tags = "tags", .isFavorite = false, .processingStatus = "processingStatus", .progress = "progress",
        .createdAt = "createdAt", .updatedAt = "updatedAt", .deletedAt = "deletedAt"}));

    // With the usual 1 in both counts, a mix-up of the two would go unnoticed; 7 and 9 tell them
    // apart.
    insertFullRow("thread", {{"messageCount", 7}, {"newEmailCount", 9}});
    EXPECT_TRUE(readOne<ThreadRecord>("SELECT * FROM \"thread\"") == (ThreadRecord{
        .id = "id", .detailVersion = "detailVersion", .subject = "subject", .summary = "summary",
        .messageCount = 7, .ttsStatus = "ttsStatus", .nodes = "nodes", .data = "data", .metadata = "metadata",
        .date = "date", .isFavorite = true, .workspaceId = "workspaceId", .processingStatus = "processingStatus",
        .progress = "progress", .createdAt = "createdAt", .updatedAt = "updatedAt", .deletedAt = "deletedAt",
        .listSection = "listSection", .icon = "icon", .newEmailCount = 9}));

    // The value 3 keeps generation distinct from isFavorite, which holds 1.
    insertFullRow("task", {{"generation", 3}});
    EXPECT_TRUE(readOne<TaskRecord>("SELECT * FROM \"task\"") == (TaskRecord{
        .id = "id", .detailVersion = "detailVersion", .name = "name", .contentHash = "contentHash",
        .description = "description", .status = "status", .priority = "priority", .tags = "tags",
        .dueDate = "dueDate", .completedAt = "completedAt", .isFavorite = true, .memoryId = "memoryId",
        .transcriptId = "transcriptId", .workspaceId = "workspaceId", .data = "data",
        .processingStatus = "processingStatus", .progress = "progress", .generation = 3,
        .createdAt = "createdAt", .updatedAt = "updatedAt", .deletedAt = "deletedAt"}));

    // isDeleted is 0 between two flags that are 1, so reading it from either neighbour shows up.
    insertFullRow("transcript", {{"fileExists", 1}, {"isDeleted", 0}, {"isFavorite", 1}});
    EXPECT_TRUE(readOne<TranscriptRecord>("SELECT * FROM \"transcript\"") == (TranscriptRecord{
        .id = "id", .detailVersion = "detailVersion", .name = "name", .editedName = "editedName", .date = "date",
        .status = "status", .summary = "summary", .duration = 2.5, .eventId = "eventId", .fileExists = true,
        .isDeleted = false, .isFavorite = true, .notionMeetingId = "notionMeetingId", .userNotes = "userNotes",
        .captureType = "captureType", .captureInputs = "captureInputs", .file = "file", .rawOutput = "rawOutput",
        .editedOutput = "editedOutput", .output = "output", .meeting = "meeting", .data = "data",
        .processingStatus = "processingStatus", .progress = "progress", .workspaceId = "workspaceId",
        .createdAt = "createdAt", .updatedAt = "updatedAt", .deletedAt = "deletedAt"}));
}

TEST_F(RowRecordTest, SyncedRowsWithoutLaterColumnsReadTheTableDefaults)
{
    // Columns left out of the INSERT take the default declared in the table. The two timestamps
    // name the same second in different forms, one with a space and milliseconds, the other with T
    // and Z.
    db.exec("INSERT INTO \"thread\" (\"id\", \"subject\", \"createdAt\", \"updatedAt\", \"deletedAt\") "
            "VALUES ('t1', 'Budget', '2024-05-01 13:45:10.123', '2024-05-01T13:45:10Z', '2024-05-02 00:00:00')");
    const auto thread = readOne<ThreadRecord>("SELECT * FROM \"thread\"");
    EXPECT_EQ(thread.messageCount, 0);
    EXPECT_EQ(thread.ttsStatus, "none");
    EXPECT_EQ(thread.listSection, "other");
    EXPECT_EQ(thread.newEmailCount, 0);
    EXPECT_FALSE(thread.isFavorite);
    EXPECT_EQ(thread.deletedAt, "2024-05-02 00:00:00");
    // A column with no default stays NULL and reads as no value, not as empty text.
    EXPECT_FALSE(thread.summary.has_value());
    // Timestamps stay server text; the readers' parser turns both forms into the same instant.
    ASSERT_TRUE(parseServerDate(thread.createdAt).has_value());
    // Only createdAt carries the .123, so it is floored to whole seconds; unfloored, the two
    // instants would differ by 123 ms.
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(*parseServerDate(thread.createdAt)),
              *parseServerDate(thread.updatedAt));

    // The task names transcript m1 before that row is inserted below, so a task can be stored
    // ahead of its transcript.
    db.exec("INSERT INTO \"task\" (\"id\", \"name\", \"transcriptId\", \"createdAt\", \"updatedAt\") "
            "VALUES ('k1', 'Call', 'm1', 'c', 'u')");
    const auto task = readOne<TaskRecord>("SELECT * FROM \"task\"");
    EXPECT_EQ(task.status, "todo");
    EXPECT_EQ(task.generation, 0);
    // memoryId is a column of its own and is not filled in from transcriptId.
    EXPECT_FALSE(task.memoryId.has_value());
    EXPECT_EQ(task.transcriptId, "m1");

    db.exec("INSERT INTO \"transcript\" (\"id\", \"createdAt\", \"updatedAt\") VALUES ('m1', 'c', 'u')");
    const auto memory = readOne<TranscriptRecord>("SELECT * FROM \"transcript\"");
    EXPECT_FALSE(memory.fileExists);
    EXPECT_FALSE(memory.isDeleted);
    EXPECT_FALSE(memory.isFavorite);
    EXPECT_FALSE(memory.name.has_value());
    // An unknown duration reads as no value, which callers can tell from a length of 0.
    EXPECT_FALSE(memory.duration.has_value());

    db.exec("INSERT INTO \"conversation\" (\"id\", \"name\", \"editedName\", \"type\", \"createdAt\", \"updatedAt\") "
            "VALUES ('c1', 'Chat', '', 'chat', 'c', 'u')");
    // An empty stored text stays a present, empty value. The comparison would fail for
    // std::nullopt, because an empty optional never equals a value, while QString() equals any
    // empty string.
    EXPECT_EQ(readOne<ConversationRecord>("SELECT * FROM \"conversation\"").editedName, QString());

    db.exec("INSERT INTO \"message\" (\"id\", \"type\", \"sender\", \"date\", \"processingStatus\", \"createdAt\", "
            "\"updatedAt\") VALUES ('a1', 'answer', 'assistant', 'd', 'processing', 'c', 'u')");
    const auto answer = readOne<MessageRecord>("SELECT * FROM \"message\"");
    EXPECT_FALSE(answer.data.has_value());
    EXPECT_EQ(answer.processingStatus, "processing");
}

// One query and the outcome of decoding its row. An empty failure means the read must succeed, and
// column is then null and not looked at; otherwise column is the coding path the error has to
// carry.
struct SelectionCase {
    const char* sql;
    std::function<void(SQLite::Statement&)> read;
    std::optional<DecodingError::Kind> failure;
    const char* column;
};

// Hides the record type behind one function signature, so cases for different records fit in one
// array. The decoded record is dropped, as only success or the exception matters.
template <class Record>
std::function<void(SQLite::Statement&)> reader()
{
    return [](SQLite::Statement& row) { Record::fromRow(row); };
}

TEST_F(RowRecordTest, RequiredColumnsMustBeSelectedAndNotNull)
{
    // Full rows in the six tables make sure that a failure below comes from what the query
    // selects, not from what is stored.
    insertFullRow("asset");
    insertFullRow("message");
    insertFullRow("conversation");
    insertFullRow("thread");
    insertFullRow("task");
    insertFullRow("transcript");
    using Kind = DecodingError::Kind;
    // The first two cases differ by "title" alone: without it the read fails, with it the read
    // succeeds although many optional columns are still not selected. A column that is selected
    // but NULL gives valueNotFound, one that is not selected gives keyNotFound. The short thread
    // query lacks several required columns and expects "messageCount" in the error, so the order
    // in which ThreadRecord reads its fields matters here.
    const SelectionCase cases[] = {
        {"SELECT \"id\", \"assetType\", \"isFavorite\", \"createdAt\", \"updatedAt\" FROM \"asset\"",
         reader<AssetRecord>(), Kind::keyNotFound, "title"},
        {"SELECT \"id\", \"title\", \"assetType\", \"isFavorite\", \"createdAt\", \"updatedAt\" FROM \"asset\"",
         reader<AssetRecord>(), std::nullopt, nullptr},
        {"SELECT \"id\", NULL AS \"assetType\", \"title\", \"isFavorite\", \"createdAt\", \"updatedAt\" FROM \"asset\"",
         reader<AssetRecord>(), Kind::valueNotFound, "assetType"},
        {"SELECT \"id\", \"type\", \"sender\", \"createdAt\", \"updatedAt\" FROM \"message\"",
         reader<MessageRecord>(), Kind::keyNotFound, "date"},
        {"SELECT \"id\", \"name\", \"isFavorite\", \"createdAt\", \"updatedAt\" FROM \"conversation\"",
         reader<ConversationRecord>(), Kind::keyNotFound, "type"},
        {"SELECT \"id\", \"subject\" FROM \"thread\"", reader<ThreadRecord>(), Kind::keyNotFound, "messageCount"},
        {"SELECT \"id\", \"name\", \"status\", \"isFavorite\", \"createdAt\", \"updatedAt\" FROM \"task\"",
         reader<TaskRecord>(), Kind::keyNotFound, "generation"},
        {"SELECT \"id\", \"isDeleted\", \"isFavorite\", \"createdAt\", \"updatedAt\" FROM \"transcript\"",
         reader<TranscriptRecord>(), Kind::keyNotFound, "fileExists"},
        {"SELECT \"id\", \"fileExists\", \"isDeleted\", \"isFavorite\", \"createdAt\", \"updatedAt\" FROM \"transcript\"",
         reader<TranscriptRecord>(), std::nullopt, nullptr},
        // A stored value of another kind reads only where nothing is lost. Of two columns with one name
        // the later is read.
        {"SELECT *, 'abc' AS \"messageCount\" FROM \"thread\"", reader<ThreadRecord>(), Kind::typeMismatch,
         "messageCount"},
        {"SELECT *, 'yes' AS \"isFavorite\" FROM \"task\"", reader<TaskRecord>(), Kind::typeMismatch, "isFavorite"},
        {"SELECT *, 'long' AS \"duration\" FROM \"transcript\"", reader<TranscriptRecord>(), Kind::typeMismatch,
         "duration"},
        {"SELECT *, 1.5 AS \"generation\" FROM \"task\"", reader<TaskRecord>(), Kind::typeMismatch, "generation"},
    };
    for (const auto& c : cases) {
        // Adds the query to any failure message of this round, since several cases share a record
        // type and a kind.
        SCOPED_TRACE(c.sql);
        SQLite::Statement row(db, c.sql);
        ASSERT_TRUE(row.executeStep());
        // Has to come before the comparisons below, which dereference failure and convert column
        // to text.
        if (!c.failure) {
            EXPECT_NO_THROW(c.read(row));
            continue;
        }
        // Caught by hand because EXPECT_THROW checks only the exception's type, while the kind and
        // the path matter here too. An exception of another type is not caught and fails the test.
        try {
            c.read(row);
            // Reached only when the read returned normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "read did not fail";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), *c.failure);
            EXPECT_EQ(error.codingPath(), QString::fromUtf8(c.column));
        }
    }
}

TEST_F(RowRecordTest, LosslessConversionsOfOtherStoredKinds)
{
    // Selecting constants keeps each value in the kind written here, whereas a table column could
    // convert it on storage. 4.0 has no fraction and reads as the integer 4, 2 counts as true, and
    // the numbers 42 and 0.25 become text. The 1.5 for "generation" in the test above fails
    // because its fraction would be lost.
    const auto thread = readOne<ThreadRecord>(
        "SELECT 't' AS \"id\", 's' AS \"subject\", 4.0 AS \"messageCount\", 'none' AS \"ttsStatus\", "
        "2 AS \"isFavorite\", 'c' AS \"createdAt\", 'u' AS \"updatedAt\", 'other' AS \"listSection\", "
        "0 AS \"newEmailCount\", 42 AS \"progress\", 0.25 AS \"summary\"");
    EXPECT_EQ(thread.messageCount, 4);
    EXPECT_TRUE(thread.isFavorite);
    EXPECT_EQ(thread.progress, "42");
    EXPECT_EQ(thread.summary, "0.25");

    // The duration column is REAL, so SQLite turns the whole number 61 into a floating one when
    // storing it.
    db.exec("INSERT INTO \"transcript\" (\"id\", \"duration\", \"createdAt\", \"updatedAt\") VALUES ('m', 61, 'c', 'u')");
    EXPECT_EQ(readOne<TranscriptRecord>("SELECT * FROM \"transcript\"").duration, 61.0);
}

TEST_F(RowRecordTest, OneReaderKeptForEveryRowReadsEachRowAsAFreshOne)
{
    // Neighbouring rows differ where a kept reader could carry a value over: a short text of the same
    // length, a text that turns NULL and back, an empty text, a number read as text, long texts.
    db.exec("INSERT INTO \"thread\" (\"id\", \"subject\", \"summary\", \"ttsStatus\", \"progress\", \"data\", "
            "\"createdAt\", \"updatedAt\") VALUES "
            "('t1', 'Same', 'abc', 'none', 42, replace(hex(zeroblob(50)), '0', 'x'), 'c', 'u'), "
            "('t2', 'Same', 'abd', 'none', '42', replace(hex(zeroblob(50)), '0', 'x'), 'c', 'u'), "
            "('t3', 'Same', NULL, '', '42', replace(hex(zeroblob(50)), '0', 'y'), 'c', 'u'), "
            "('t4', 'Same', 'abd', '', 4.5, NULL, 'c', 'u')");
    // Then summaries that do not repeat for many rows, which the reader stops keeping, and repeat again.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59) INSERT INTO \"thread\" "
            "(\"id\", \"subject\", \"summary\", \"createdAt\", \"updatedAt\") SELECT printf('u%02d', i), 'Same', "
            "CASE WHEN i < 40 THEN 'once ' || i ELSE 'again' || (i % 2) END, 'c', 'u' FROM n");
    // The t rows sort before the u rows, and the zero-padded ids keep u02 ahead of u10, so text
    // order is also the order of i. Both statements need this fixed order because they advance
    // together.
    const char* sql = "SELECT * FROM \"thread\" ORDER BY \"id\"";
    SQLite::Statement kept(db, sql);
    SQLite::Statement fresh(db, sql);
    // Made once, before the first step, and used for each later row. It reads through the
    // statement, so kept has to outlive it.
    const RowReader reader(kept);
    std::vector<std::optional<QString>> summaries;
    while (kept.executeStep()) {
        ASSERT_TRUE(fresh.executeStep());
        const auto record = ThreadRecord::fromRow(reader);
        // The second statement stands on the same row and is decoded without the kept reader, so a
        // value carried over from an earlier row makes the two records differ.
        EXPECT_TRUE(record == ThreadRecord::fromRow(fresh)) << record.id.toStdString();
        summaries.push_back(record.summary);
    }
    // Four rows written out plus 60 generated ones, i from 0 to 59. The check is fatal because the
    // range below needs at least four elements.
    ASSERT_EQ(summaries.size(), 64u);
    // Compared with literal values as well, since the check in the loop would miss a mistake that
    // both ways of reading share.
    EXPECT_EQ(std::vector(summaries.begin(), summaries.begin() + 4),
              (std::vector<std::optional<QString>>{"abc", "abd", std::nullopt, "abd"}));
    // Row 4 holds i = 0. The texts run from "once 0" to "once 39", then i = 40 gives "again0", i =
    // 41 "again1", and so on in turn.
    for (std::size_t row = 4; row < summaries.size(); ++row) {
        const std::size_t i = row - 4;
        EXPECT_EQ(summaries[row], i < 40 ? QStringLiteral("once %1").arg(i) : QStringLiteral("again%1").arg(i % 2)) << row;
    }
}

// Texts that recur apart, read as shared texts, and a record that asks some fields only on some
// rows: each row still reads its own values.
TEST_F(RowRecordTest, SharedTextsAndFieldsAskedOnlyOnSomeRowsReadEachRowsOwnValues)
{
    db.exec("INSERT INTO \"thread\" (\"id\", \"summary\", \"subject\", \"createdAt\", \"updatedAt\") VALUES "
            "('t1', 'task-a', 's1', 'c', 'u'), ('t2', 'task-b', 's2', 'c', 'u'), ('t3', 'task-a', '', 'c', 'u'), "
            "('t4', NULL, 's4', 'c', 'u'), ('t5', 42, 's5', 'c', 'u'), ('t6', 'task-b', 's6', 'c', 'u'), "
            "('t7', 'task-a', 's7', 'c', 'u')");
    SQLite::Statement select(db, "SELECT id, summary, subject FROM \"thread\" ORDER BY \"id\"");
    const RowReader row(select);
    std::vector<std::optional<QString>> shared;
    std::vector<std::optional<QString>> subjects;
    while (select.executeStep()) {
        const std::optional<QString> id = row.optionalText("id");
        shared.push_back(row.optionalSharedText("summary"));
        // The subject only of every other row, so the reader's guess of the next field misses.
        if (shared.size() % 2 == 1)
            subjects.push_back(row.optionalText("subject"));
        // Checked after the push, when the number of collected texts equals the row's number: one
        // text for t1, seven for t7.
        EXPECT_EQ(id, QStringLiteral("t%1").arg(shared.size()));
    }
    // Shared reading follows the same rules as plain reading: the NULL of t4 gives no value and
    // the number 42 of t5 becomes text.
    EXPECT_EQ(shared, (std::vector<std::optional<QString>>{"task-a", "task-b", "task-a", std::nullopt, "42", "task-b",
                                                            "task-a"}));
    // Subjects come from rows 1, 3, 5 and 7. The one of t3 is stored empty and stays a present,
    // empty text.
    EXPECT_EQ(subjects, (std::vector<std::optional<QString>>{"s1", "", "s5", "s7"}));
    // Compares addresses, not characters. QString copies share one buffer until one is changed, so
    // equal pointers mean that t1 and t3 were given the same text even though t2 with another text
    // lies between them.
    EXPECT_EQ(shared[0]->constData(), shared[2]->constData()) << "one text for the rows that hold it";
    EXPECT_EQ(shared[1]->constData(), shared[5]->constData());
}

TEST_F(RowRecordTest, TranscriptInsertWritesEveryColumnAndNeverReplaces)
{
    // Fields not named here keep the record's own defaults, and insert has to write those as well.
    // 12.5 is exact in binary, so the duration can be compared for equality after the round trip.
    const TranscriptRecord recording{.id = "m1", .name = "Standup", .status = "recording", .duration = 12.5,
                                     .fileExists = true, .captureInputs = R"({"a":1})",
                                     .processingStatus = "recording", .createdAt = "2024-05-01 13:45:10.123",
                                     .updatedAt = "2024-05-01 13:45:10.123"};
    recording.insert(db);
    EXPECT_TRUE(readOne<TranscriptRecord>("SELECT * FROM \"transcript\"") == recording);
    // The filter runs in SQL, so it tests what is stored: the unset optional must be a real NULL
    // and the unset flags 0. Otherwise no row matches and the step check in readOne fails.
    EXPECT_EQ(readOne<TranscriptRecord>("SELECT * FROM \"transcript\" WHERE \"detailVersion\" IS NULL "
                                        "AND \"isDeleted\" = 0 AND \"isFavorite\" = 0").id, "m1");

    TranscriptRecord again = recording;
    again.name = "Other";
    // The copy keeps the id m1, so the insert breaks the table's uniqueness rule and the error
    // reaches the caller as an exception.
    EXPECT_THROW(again.insert(db), SQLite::Exception);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM \"transcript\"").getInt(), 1);
    // The count alone would not prove this: an insert that replaces the old row also leaves one
    // row, but its name would be "Other".
    EXPECT_EQ(readOne<TranscriptRecord>("SELECT * FROM \"transcript\"").name, "Standup");
}

} // namespace
} // namespace keldra
