/*
 * Feeds hand-written server operations through shape_rows::applyShapeBatch into a freshly named
 * AppDatabase, then checks the stored cells, the saved sync position and the printed lines. The
 * fixture's apply runs one batch inside one write call and prints the returned notes after that
 * call; cell, position and count read the result back through the same queue. Many tests seed a
 * row with one batch and change it with the next, so the order of the apply calls matters. Output
 * checks see what is printed during an OutputCapture's lifetime, so it is created after the
 * seeding. Logging filter rules are process-wide, so a test that raises them puts them back.
 */
#include "ShapeSyncFixture.h"

#include "support/OutputCapture.h"

#include "core/JsonCoder.h"
#include "sync/ShapeRowWriter.h"
#include "sync/ShapeSyncError.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

namespace keldra::test {
namespace {

// The operation name goes through unchecked, which lets a test send one the writer does not know,
// such as "move". The value is JSON text decoded by ShapeValue, so "007" arrives as a string and 7
// as a number, and the tests depend on that difference.
ShapeOperation op(const char* operation, const char* value)
{
    return ShapeOperation{QString::fromLatin1(operation), ShapeValue::decodeObject(json::Json::parse(value))};
}

class ShapeRowWriterTest : public ::testing::Test {
protected:
    ShapeRowWriterTest()
    {
        // The static counter outlives the fixture object, and GoogleTest builds a new fixture for
        // each test, so the first test here opens rows-1, the next rows-2. With one fixed name,
        // the rows of one test could show up in the counts of another.
        static std::atomic<int> folders{0};
        database = std::make_shared<AppDatabase>(QStringLiteral("rows-%1").arg(++folders));
    }
    // Closing the queue here does not wait for the last shared_ptr to go.
    ~ShapeRowWriterTest() override { database->dbQueue()->close(); }

    // The table name is passed twice because it also serves as the key under which position()
    // finds the saved state. If applyShapeBatch throws, the exception leaves write before the
    // notes are assigned, so nothing is printed. The default offset suits tests that don't look at
    // the position; those that do pass their own.
    void apply(const QString& table, std::vector<ShapeOperation> operations, bool detailMode = false,
               bool keepAssetContent = false, const QString& offset = QStringLiteral("2_0"))
    {
        // Printed once committed, as the sync prints them.
        const ShapeBatchNotes notes = database->dbQueue()->write([&](SQLite::Database& db) {
            return shape_rows::applyShapeBatch(db, table, table, operations,
                                               ShapePosition{offset, QStringLiteral("h"), {}}, detailMode,
                                               keepAssetContent);
        });
        notes.print(table);
    }

    // One column of one row: its SQLite type and its text.
    std::pair<int, std::string> cell(const char* table, const char* column, const char* id)
    {
        // Answers {-1, ""} when no row has the id. No SQLite type code is -1, so a test can tell a
        // missing row from a stored NULL, which comes back as SQLITE_NULL with empty text.
        return database->dbQueue()->read([&](SQLite::Database& db) {
            // SQLite cannot bind table or column names, so these are put into the text as quoted
            // identifiers, and the id alone is bound.
            SQLite::Statement select(db, std::string("SELECT \"") + column + "\" FROM \"" + table + "\" WHERE id = ?");
            select.bind(1, id);
            if (!select.executeStep())
                return std::pair<int, std::string>{-1, ""};
            // Braces fix the evaluation order from left to right: the type is read before
            // getString, which may convert the value and leave the type undefined.
            return std::pair<int, std::string>{select.getColumn(0).getType(), select.getColumn(0).getString()};
        });
    }

    std::optional<ShapePosition> position(const QString& key)
    {
        // Tests dereference the answer without a check, so they call this after at least one batch
        // for the key has been applied.
        return database->dbQueue()->read([&](SQLite::Database& db) { return shape_rows::readSyncState(db, key); });
    }

    // A synced row whose file record names a file made at `path`, as a recording here writes it, with
    // the other columns as given; answers the file record.
    std::string insertLocalRecording(const char* id, const QString& path, const std::string& otherColumns)
    {
        // An empty file is enough, since what counts is that something exists at the path. The
        // check is EXPECT and not ASSERT because ASSERT returns without a value, which a function
        // returning a string cannot do.
        QFile audio(path);
        EXPECT_TRUE(audio.open(QIODevice::WriteOnly));
        audio.close();
        // The dumped text is both stored and returned, so a caller can compare the cell with it
        // character for character.
        const std::string local =
            json::Json{{"originalPath", path.toStdString()}, {"url", QUrl::fromLocalFile(path).toString().toStdString()}}
                .dump();
        apply(QStringLiteral("transcript"),
              {op("insert", (R"({"id": ")" + std::string(id) + R"(", "createdAt": "c", "updatedAt": "u"})").c_str())});
        // The file record is set by plain SQL and not through apply, because it stands for what
        // this computer wrote and not for what the server sent.
        database->dbQueue()->write([&](SQLite::Database& db) {
            // otherColumns is pasted into the statement, so it has to be one or more finished
            // assignments, such as "fileExists = 1". Left empty it would leave a dangling comma,
            // and a ? inside it would move the id away from parameter 2.
            SQLite::Statement record(db, "UPDATE transcript SET file = ?, " + otherColumns + " WHERE id = ?");
            record.bind(1, local);
            record.bind(2, id);
            record.exec();
        });
        return local;
    }

    std::int64_t count(const QString& table)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) { return *shape_rows::countLocalRows(db, table); });
    }

    std::shared_ptr<AppDatabase> database;
};

// Holds the subject, without which a new thread row is refused. Tests that need a stored thread
// insert this and then address it as t1.
const char* baseThread = R"({"id": "t1", "subject": "s", "createdAt": "c", "updatedAt": "u"})";

TEST_F(ShapeRowWriterTest, ValuesConvertByTheLocalColumnsDeclaredType)
{
    // The same text is sent to columns of different types: "007" stays "007" in subject but
    // becomes 7 in messageCount, and "t" stays a letter in icon but becomes 1 in newEmailCount.
    // The twenty-digit icon of t2 is larger than a signed 64-bit integer can hold, so a detour
    // through a number would change it.
    apply(QStringLiteral("thread"),
          {op("insert", R"({"id": "t1", "subject": "007", "summary": "true", "icon": "t", "messageCount": "007",
                            "newEmailCount": "t", "isFavorite": "true", "workspaceId": "1.50",
                            "createdAt": "c", "updatedAt": "u", "metadata": {"a": [1, "b"]}})"),
           op("insert", R"({"id": "t2", "subject": "s", "icon": "12345678901234567890", "isFavorite": "f",
                            "createdAt": "c", "updatedAt": "u"})")});
    apply(QStringLiteral("transcript"),
          {op("insert", R"({"id": "m1", "duration": "1.50", "createdAt": "c", "updatedAt": "u", "isDeleted": "-12"})")});

    // The text is compared as cell returns it, so a number appears in its printed form, such as
    // 1.5 for the sent "1.50". The type column is needed as well, because an integer 1 and a text
    // "1" print alike.
    struct Case {
        const char* table;
        const char* column;
        const char* id;
        int type;
        const char* text;
    };
    const Case cases[] = {
        {"thread", "subject", "t1", SQLITE_TEXT, "007"},
        {"thread", "summary", "t1", SQLITE_TEXT, "true"},
        {"thread", "icon", "t1", SQLITE_TEXT, "t"},
        {"thread", "messageCount", "t1", SQLITE_INTEGER, "7"},
        {"thread", "newEmailCount", "t1", SQLITE_INTEGER, "1"},
        {"thread", "isFavorite", "t1", SQLITE_INTEGER, "1"},
        {"thread", "workspaceId", "t1", SQLITE_TEXT, "1.50"},
        {"thread", "metadata", "t1", SQLITE_TEXT, R"({"a":[1,"b"]})"},
        {"thread", "icon", "t2", SQLITE_TEXT, "12345678901234567890"},
        {"thread", "isFavorite", "t2", SQLITE_INTEGER, "0"},
        {"transcript", "duration", "m1", SQLITE_FLOAT, "1.5"},
        {"transcript", "isDeleted", "m1", SQLITE_INTEGER, "-12"},
    };
    for (const Case& c : cases) {
        const auto [type, text] = cell(c.table, c.column, c.id);
        EXPECT_EQ(type, c.type) << c.column;
        EXPECT_EQ(text, c.text) << c.column;
    }
}

TEST_F(ShapeRowWriterTest, ABatchAndItsPositionAreWrittenTogetherOrNotAtAll)
{
    // This batch sets the baseline of one row at 1_0. The failing batches below all carry 9_0, so
    // finding 1_0 afterwards shows that the position was not saved without its rows.
    apply(QStringLiteral("thread"), {op("insert", baseThread)}, false, false, QStringLiteral("1_0"));
    // The valid t2 comes before the refused t3, so a count of 1 shows that a row already accepted
    // in the same batch is undone too.
    const auto failing = [&] {
        apply(QStringLiteral("thread"),
              {op("insert", R"({"id": "t2", "subject": "s", "createdAt": "c", "updatedAt": "u"})"),
               op("insert", R"({"id": "t3", "subject": null, "createdAt": "c", "updatedAt": "u"})")},
              false, false, QStringLiteral("9_0"));
    };
    // A new row cannot be made without its subject, and the failure says so.
    try {
        // A try block is used instead of EXPECT_THROW because the error's description, which names
        // the table, the row and the missing column, is checked as well. ADD_FAILURE does not end
        // the test, so the counts after it still run.
        failing();
        ADD_FAILURE() << "the batch was written";
    } catch (const ShapeSyncError& error) {
        EXPECT_EQ(error.debugDescription(),
                  QStringLiteral(R"(newRowWithoutRequiredValue(tableName: "thread", id: Optional("t3"), columns: "subject"))"));
    }
    EXPECT_EQ(count(QStringLiteral("thread")), 1);
    EXPECT_EQ(position(QStringLiteral("thread"))->offset, QStringLiteral("1_0"));

    // So does an insert its nulls leave with its id alone.
    EXPECT_THROW(apply(QStringLiteral("thread"), {op("insert", R"({"id": "t5", "subject": null})")}, false, false,
                       QStringLiteral("9_0")),
                 ShapeSyncError);
    EXPECT_EQ(count(QStringLiteral("thread")), 1);

    // Any other error of the local table fails the batch the same way.
    EXPECT_ANY_THROW(apply(QStringLiteral("thread"),
                           {op("insert", R"({"id": "t2", "subject": "s", "createdAt": "c", "updatedAt": "u"})"),
                            op("insert", R"({"id": "t4", "subject": "s", "noSuchColumn": "x", "createdAt": "c", "updatedAt": "u"})")},
                           false, false, QStringLiteral("9_0")));
    // Here again t2 was acceptable on its own and t4 failed for its unknown column, yet neither is
    // stored.
    EXPECT_EQ(count(QStringLiteral("thread")), 1);
    EXPECT_EQ(position(QStringLiteral("thread"))->offset, QStringLiteral("1_0"));
}

// A null the server sends for a column the local table requires keeps the stored value, or a new
// row takes the column's default. A catch-up from the start brings every row as an insert, so an
// insert carrying such a null over a stored row must update it: here a notebook's trash.
TEST_F(ShapeRowWriterTest, ANullForARequiredColumnKeepsTheStoredValueOrTheDefault)
{
    // nb1 stores isFavorite as 1, which differs from the column's default of 0, so a kept value
    // can be told from a default that was written over it.
    apply(QStringLiteral("asset"), {op("insert", R"({"id": "nb1", "assetType": "scientific", "title": "Signups", )"
                                                 R"("isFavorite": "true", "createdAt": "c", "updatedAt": "u"})"),
                                    op("insert", R"({"id": "nb2", "assetType": "scientific", "title": "Churn", )"
                                                 R"("createdAt": "c", "updatedAt": "u"})")},
          false, false, QStringLiteral("1_0"));
    // The batch mixes three situations: four new rows whose null falls back to the default, an
    // update whose null keeps the stored 1, and an insert over a stored row with nulls in two
    // required columns. Four new rows are used because a summary names three ids and then puts
    // "...".
    std::vector<ShapeOperation> batch;
    for (const char* id : {"work-1", "work-2", "work-3", "work-4"})
        batch.push_back(op("insert", QStringLiteral(R"({"id": "%1", "assetType": "work-item", "title": "Launch", )"
                                                    R"("isFavorite": null, "createdAt": "c", "updatedAt": "u"})")
                                         .arg(QLatin1String(id)).toUtf8().constData()));
    batch.push_back(op("update", R"({"id": "nb1", "isFavorite": null, "deletedAt": "2027-01-02T00:00:00Z"})"));
    batch.push_back(op("insert", R"({"id": "nb2", "assetType": "scientific", "title": null, "isFavorite": null, )"
                                 R"("createdAt": "c", "updatedAt": "u2", "deletedAt": "2027-01-03T00:00:00Z"})"));
    // Notes are grouped by columns and reason together. nb1 and nb2 share the reason, but one left
    // out isFavorite and the other isFavorite and title, so each gets a line of its own.
    OutputCapture output;
    apply(QStringLiteral("asset"), std::move(batch), false, false, QStringLiteral("9_0"));

    EXPECT_EQ(cell("asset", "isFavorite", "work-4").second, "0") << "the column's default";
    EXPECT_EQ(cell("asset", "deletedAt", "nb1").second, "2027-01-02T00:00:00Z");
    EXPECT_EQ(cell("asset", "isFavorite", "nb1").second, "1") << "the stored value";
    EXPECT_EQ(cell("asset", "deletedAt", "nb2").second, "2027-01-03T00:00:00Z") << "the insert updates the stored row";
    EXPECT_EQ(cell("asset", "updatedAt", "nb2").second, "u2");
    EXPECT_EQ(cell("asset", "title", "nb2").second, "Churn");
    EXPECT_EQ(position(QStringLiteral("asset"))->offset, QStringLiteral("9_0"));
    // One line a reason for the whole batch, with its count and the first ids.
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Electric] ")),
              (QStringList{QStringLiteral("[Electric] asset: isFavorite not applied in 4 rows (work-1, work-2, work-3, ...): "
                                          "null where this table requires a value; the column's default is stored"),
                           QStringLiteral("[Electric] asset: isFavorite not applied in 1 row (nb1): null where this table "
                                          "requires a value; the stored value stays"),
                           QStringLiteral("[Electric] asset: isFavorite, title not applied in 1 row (nb2): null where this "
                                          "table requires a value; the stored value stays")}));

    // Each row's own line is debug.
    QLoggingCategory::setFilterRules(QStringLiteral("keldra.sync.debug=true"));
    // Both updates leave out the same column for the same reason, so the summary joins them as "2
    // rows (nb1, nb2)". The debug lines come in addition to that summary and do not replace it.
    OutputCapture detail;
    apply(QStringLiteral("asset"), {op("update", R"({"id": "nb1", "isFavorite": null, "title": "x"})"),
                                    op("update", R"({"id": "nb2", "isFavorite": null, "title": "y"})")});
    // Without this reset, later tests in the process would print debug lines and their exact
    // comparisons would fail.
    QLoggingCategory::setFilterRules(QString());
    const QString stays = QStringLiteral("isFavorite not applied: null where this table requires a value; the stored value stays");
    EXPECT_EQ(detail.linesStartingWith(QStringLiteral("[Electric] ")),
              (QStringList{QStringLiteral("[Electric] asset: isFavorite not applied in 2 rows (nb1, nb2): null where this "
                                          "table requires a value; the stored value stays"),
                           QStringLiteral("[Electric] asset nb1: ") + stays, QStringLiteral("[Electric] asset nb2: ") + stays}));
}

TEST_F(ShapeRowWriterTest, InsertsUpsertTheNamedColumnsAndDeletesRemove)
{
    apply(QStringLiteral("thread"), {op("insert", R"({"id": "t1", "subject": "s", "summary": "keep", "createdAt": "c", "updatedAt": "u"})")});
    // The second insert does not name summary, so "keep" must survive it; replacing the whole row
    // would lose it. The update for an id with no row neither throws nor creates one, which the
    // final count of 0 confirms once t1 is deleted.
    apply(QStringLiteral("thread"), {op("insert", R"({"id": "t1", "subject": "new", "createdAt": "c", "updatedAt": "u"})"),
                                     op("update", R"({"id": "nobody", "subject": "x"})")});
    EXPECT_EQ(cell("thread", "subject", "t1").second, "new");
    EXPECT_EQ(cell("thread", "summary", "t1").second, "keep");
    apply(QStringLiteral("thread"), {op("delete", R"({"id": "t1"})")});
    EXPECT_EQ(count(QStringLiteral("thread")), 0);
}

TEST_F(ShapeRowWriterTest, EmptyAndIdOnlyInsertsDoNotFailTheBatch)
{
    apply(QStringLiteral("thread"), {op("insert", baseThread)});
    // An insert holding just an unknown id is passed over, while one that also names a required
    // column as null throws, as the t5 case above shows. The difference is whether the operation
    // names any column beside the id.
    apply(QStringLiteral("thread"),
          {op("insert", "{}"), op("insert", R"({"id": "t1"})"), op("insert", R"({"id": "new"})"), op("update", R"({"id": "t1"})")},
          false, false, QStringLiteral("3_0"));
    EXPECT_EQ(cell("thread", "subject", "t1").second, "s");
    // Operations that write nothing still count as handled, so the position moves on to 3_0.
    EXPECT_EQ(position(QStringLiteral("thread"))->offset, QStringLiteral("3_0"));
}

TEST_F(ShapeRowWriterTest, DetailModeOnlyCompletesExistingRows)
{
    apply(QStringLiteral("thread"), {op("insert", baseThread)});
    // The last argument turns detail mode on. The insert fills in nodes on the stored t1, and the
    // delete after it is ignored: had it run, the cell would read as a missing row with empty
    // text.
    apply(QStringLiteral("thread"), {op("insert", R"({"id": "t1", "nodes": "[1]"})"), op("delete", R"({"id": "t1"})")}, true);
    EXPECT_EQ(cell("thread", "nodes", "t1").second, "[1]");
    // In detail mode an insert for an unknown id throws instead of creating a row, and the error
    // carries the table and the id.
    try {
        apply(QStringLiteral("thread"), {op("insert", R"({"id": "missing", "nodes": "[1]"})")}, true);
        FAIL() << "expected a missing base row";
    } catch (const ShapeSyncError& error) {
        EXPECT_EQ(error.kind(), ShapeSyncError::Kind::missingBaseRowForDetailSync);
        EXPECT_EQ(error.debugDescription(), QStringLiteral(R"(missingBaseRowForDetailSync(tableName: "thread", id: Optional("missing")))"));
    }
}

TEST_F(ShapeRowWriterTest, AnEmptyAssetContentKeepsTheStoredOneOnlyWhenAsked)
{
    apply(QStringLiteral("asset"), {op("insert", R"({"id": "a1", "assetType": "document", "title": "t", "content": "kept", "createdAt": "c", "updatedAt": "u"})")});
    // The two flags are detailMode and keepAssetContent. The three updates build on each other:
    // the empty text leaves "kept", real text replaces it with "server", and with the second flag
    // off the same empty text is stored. An asset update in detail mode alone therefore does not
    // protect the content.
    apply(QStringLiteral("asset"), {op("update", R"({"id": "a1", "content": ""})")}, true, true);
    EXPECT_EQ(cell("asset", "content", "a1").second, "kept");
    apply(QStringLiteral("asset"), {op("update", R"({"id": "a1", "content": "server"})")}, true, true);
    EXPECT_EQ(cell("asset", "content", "a1").second, "server");
    apply(QStringLiteral("asset"), {op("update", R"({"id": "a1", "content": ""})")}, true, false);
    EXPECT_EQ(cell("asset", "content", "a1").second, "");
}

TEST_F(ShapeRowWriterTest, ARecordingsLocalFileOutlivesASyncThatDoesNotNameIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording-A.m4a"));
    const std::string local = insertLocalRecording("m1", path, "fileExists = 1");

    // Three ways a sync can fail to name the local file: a null, a record with the same file name
    // under another path, and a value that is no record at all. The first also carries rawOutput,
    // to show that the rest of such an operation is still written.
    const char* others[] = {
        R"({"id": "m1", "file": null, "rawOutput": "[]"})",
        R"({"id": "m1", "file": {"originalPath": "/Users/someone/recording-A.m4a", "url": "file:///Users/someone/recording-A.m4a"}})",
        R"({"id": "m1", "file": "not a file record"})",
    };
    for (const char* value : others) {
        SCOPED_TRACE(value);
        apply(QStringLiteral("transcript"), {op("update", value)}, true);
        EXPECT_EQ(cell("transcript", "file", "m1").second, local);
    }
    EXPECT_EQ(cell("transcript", "rawOutput", "m1").second, "[]");
    // This insert does not mention file at all and runs outside detail mode, yet the stored
    // fileExists of 1 outlasts the sent "false". The name from the same row is taken.
    apply(QStringLiteral("transcript"), {op("insert", R"({"id": "m1", "fileExists": "false", "name": "n", "createdAt": "c", "updatedAt": "u"})")});
    EXPECT_EQ(cell("transcript", "fileExists", "m1").second, "1");
    EXPECT_EQ(cell("transcript", "name", "m1").second, "n");

    // Once the file is gone from this computer, the server's word holds again.
    ASSERT_TRUE(QFile::remove(path));
    // The stored record is unchanged since the loop; what differs is that its path no longer
    // exists on disk. The type is checked for file because NULL and an empty text both read as "".
    apply(QStringLiteral("transcript"), {op("update", R"({"id": "m1", "file": null, "fileExists": "false"})")}, true);
    EXPECT_EQ(cell("transcript", "file", "m1").first, SQLITE_NULL);
    EXPECT_EQ(cell("transcript", "fileExists", "m1").second, "0");
}

// The server learns a recording's capture choice with its commit: its first chunk must not erase
// the choice made here while it records, or a recording a crash cuts short is saved without it.
TEST_F(ShapeRowWriterTest, ARecordingUnderWayKeepsItsCaptureChoiceUntilTheServerHasOne)
{
    QTemporaryDir folder;
    // The protection tested here depends on the stored status being 'recording', so it is set
    // together with the two capture columns.
    insertLocalRecording("m2", folder.filePath(QStringLiteral("recording-B.wav")),
                         R"(status = 'recording', captureType = 'standup', captureInputs = '{"topic":"Launch"}')");

    // The nulls for captureType and captureInputs are passed over, while the name from the same
    // insert is stored.
    apply(QStringLiteral("transcript"),
          {op("insert", R"({"id": "m2", "status": "recording", "name": "Untitled recording", "captureType": null, )"
                        R"("captureInputs": null, "createdAt": "c", "updatedAt": "u"})")});
    EXPECT_EQ(cell("transcript", "captureType", "m2").second, "standup");
    EXPECT_EQ(cell("transcript", "captureInputs", "m2").second, R"({"topic":"Launch"})");
    EXPECT_EQ(cell("transcript", "name", "m2").second, "Untitled recording");

    // The stored status is still 'recording' when this arrives, so it shows that a real value from
    // the server replaces the local choice at once. It also stores "done", which the next update
    // relies on.
    apply(QStringLiteral("transcript"), {op("update", R"({"id": "m2", "status": "done", "captureType": "1-1-notes"})")},
          true);
    EXPECT_EQ(cell("transcript", "captureType", "m2").second, "1-1-notes") << "the server's choice holds";
    // The recording file still exists, as its folder lives until the test ends, so the null is
    // accepted because of the status and not because the file has gone.
    apply(QStringLiteral("transcript"), {op("update", R"({"id": "m2", "captureInputs": null})")}, true);
    EXPECT_EQ(cell("transcript", "captureInputs", "m2").first, SQLITE_NULL) << "once recorded, the server's word holds";
}

// A row the server sent is written, or a printed line says why not: the table, the row's id and
// what was left out, and never a value the row holds.
TEST_F(ShapeRowWriterTest, EveryRowLeftUnwrittenIsNamedWithItsReason)
{
    QTemporaryDir folder;
    // The cases below refer to these stored rows: m1-local has a file on disk, a1-stored has a
    // title and content, and t1 is a plain thread. "secret" is planted in stored and sent values
    // so that one search can catch a value leaking into a printed line.
    insertLocalRecording("m1-local", folder.filePath(QStringLiteral("recording-C.m4a")), "fileExists = 1");
    apply(QStringLiteral("asset"), {op("insert", R"({"id": "a1-stored", "assetType": "notebook", "title": "secret title", )"
                                                 R"("content": "secret words", "createdAt": "c", "updatedAt": "u"})")});
    apply(QStringLiteral("thread"), {op("insert", baseThread)});

    struct Case {
        const char* table;
        const char* operation;
        const char* value;
        bool detailMode;
        bool keepAssetContent;
        const char* line;
    };
    // Ids are cut to eight characters: "a2-missing" prints as a2-missi, while "m1-local" has
    // exactly eight and stays whole. An id that is an object prints as "object id" and an absent
    // one as "no id", so its content is not shown.
    const Case cases[] = {
        {"asset", "update", R"({"id": "a2-missing", "deletedAt": "2027-01-02T00:00:00Z", "title": "secret title"})", false,
         false, "[Electric] asset: update not applied in 1 row (a2-missi): no local row has its id"},
        {"asset", "update", R"({"id": "a1-stored"})", false, false,
         "[Electric] asset: update not applied in 1 row (a1-store): it names no column"},
        {"asset", "update", R"({"id": {"secret": "title"}, "title": "secret title"})", false, false,
         "[Electric] asset: update not applied in 1 row (object id): no local row has its id"},
        {"asset", "update", R"({"title": "secret title"})", false, false,
         "[Electric] asset: update not applied in 1 row (no id): it names no row"},
        {"thread", "insert", R"({"id": "t1"})", false, false,
         "[Electric] thread: insert not applied in 1 row (t1): it names no column beside its id"},
        {"thread", "insert", R"({"id": "t1", "subject": null})", false, false,
         "[Electric] thread: subject not applied in 1 row (t1): null where this table requires a value; the stored value "
         "stays"},
        {"thread", "insert", "{}", false, false, "[Electric] thread: insert not applied in 1 row (no id): it names no column"},
        {"asset", "delete", R"({"id": "a1-stored"})", true, false,
         "[Electric] asset: delete not applied in 1 row (a1-store): a detail shape leaves removals to the list shape"},
        {"asset", "move", R"({"id": "a1-stored", "title": "secret title"})", false, false,
         "[Electric] asset: move not applied in 1 row (a1-store): no such operation"},
        {"asset", "update", R"({"id": "a1-stored", "content": ""})", true, true,
         "[Electric] asset: content not applied in 1 row (a1-store): an empty content keeps the stored one while the detail is "
         "fetched again"},
        {"transcript", "update", R"({"id": "m1-local", "file": null, "fileExists": false, "name": "secret title"})", true,
         false, "[Electric] transcript: file, fileExists not applied in 1 row (m1-local): this computer's recording file stays named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A new capture for each case keeps the line of one case out of the next.
        OutputCapture output;
        apply(QString::fromLatin1(c.table), {op(c.operation, c.value)}, c.detailMode, c.keepAssetContent);
        const QStringList lines = output.linesStartingWith(QStringLiteral("[Electric] "));
        // The lines are joined before comparing, so a case that prints its expected line and then
        // another one fails too.
        EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), c.line);
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QLatin1String("secret")));
    }

    // What is written says nothing.
    OutputCapture output;
    apply(QStringLiteral("asset"), {op("update", R"({"id": "a1-stored", "deletedAt": "2027-01-02T00:00:00Z"})"),
                                    op("delete", R"({"id": "a1-stored"})")});
    EXPECT_TRUE(output.linesStartingWith(QStringLiteral("[Electric] ")).isEmpty());
}

// What a batch left out is told only once the batch is kept: a batch rolled back says nothing.
TEST_F(ShapeRowWriterTest, ABatchRolledBackTellsNothingItLeftOut)
{
    apply(QStringLiteral("thread"), {op("insert", baseThread)});
    OutputCapture output;
    // applyShapeBatch is called directly here, because the failure has to come after the batch has
    // succeeded but before write returns, a point the fixture's apply gives no access to. The null
    // subject would produce a note; since the result is dropped and nothing appears, the function
    // does not print by itself.
    EXPECT_ANY_THROW(database->dbQueue()->write([&](SQLite::Database& db) {
        shape_rows::applyShapeBatch(db, QStringLiteral("thread"), QStringLiteral("thread"),
                                    {op("update", R"({"id": "t1", "subject": null})")},
                                    ShapePosition{QStringLiteral("5_0"), QStringLiteral("h"), {}}, false, false);
        throw std::runtime_error("the commit failed");
    }));
    EXPECT_TRUE(output.linesStartingWith(QStringLiteral("[Electric] ")).isEmpty());
}

// Each transcript written whole has a debug line: the id's first 8 characters, the deletion state,
// the name's first 40 characters and the date.
TEST_F(ShapeRowWriterTest, ATranscriptUpsertLineNamesTheRowAtDebug)
{
    // Each value is sent as an insert, and line is the entire expected output for it.
    struct Case {
        const char* value;
        const char* line;
    };
    // The forms of isDeleted are told apart: the text "false" prints bare, a JSON true prints as
    // bool(true) and an absent one as missing. The first name is cut after "design", its 40th
    // character. In the last, 39 characters come before the emoji, so the emoji is the 40th and
    // must stay whole although it takes four UTF-16 units.
    const Case cases[] = {
        {R"({"id": "mem-0123456789", "isDeleted": "false", "deletedAt": "2027-01-02T00:00:00Z", )"
         R"("name": "Quarterly planning with the whole design team", "date": "2027-01-01", "createdAt": "c", "updatedAt": "u"})",
         "[Electric] transcript UPSERT id=mem-0123 isDeleted=false deletedAt=2027-01-02T00:00:00Z "
         "name='Quarterly planning with the whole design' date=2027-01-01"},
        {R"({"id": "m2", "isDeleted": true, "createdAt": "c", "updatedAt": "u"})",
         "[Electric] transcript UPSERT id=m2 isDeleted=bool(true) deletedAt=nil name='nil' date=nil"},
        // Counted as a reader counts: the waving hand with its skin tone is one character.
        {R"({"id": "m3", "name": "Standup notes for the week, kept short \ud83d\udc4b\ud83c\udffd and more", )"
         R"("createdAt": "c", "updatedAt": "u"})",
         "[Electric] transcript UPSERT id=m3 isDeleted=missing deletedAt=nil "
         "name='Standup notes for the week, kept short \xf0\x9f\x91\x8b\xf0\x9f\x8f\xbd' date=nil"},
    };
    QLoggingCategory::setFilterRules(QStringLiteral("keldra.sync.debug=true"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        OutputCapture output;
        apply(QStringLiteral("transcript"), {op("insert", c.value)});
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Electric] ")).join(u'\n').toStdString(), c.line);
    }
    QLoggingCategory::setFilterRules(QString());

    // With the rules reset, the operation that printed a line in the loop prints nothing, so the
    // silence comes from the log level and not from the data.
    OutputCapture quiet;
    apply(QStringLiteral("transcript"), {op("insert", cases[0].value)});
    EXPECT_TRUE(quiet.linesStartingWith(QStringLiteral("[Electric] ")).isEmpty()) << "debug is off by default";
}

TEST_F(ShapeRowWriterTest, PurgeRemovesRowsMissingFromManyIds)
{
    std::vector<ShapeOperation> inserts;
    std::set<QString> kept;
    // Every fifth id from t0 on is left out of kept, which makes 500 rows to remove and 2000 to
    // keep. So many ids go past the 999 bound parameters that some SQLite builds allow in one
    // statement.
    for (int i = 0; i < 2500; ++i) {
        const std::string id = "t" + std::to_string(i);
        inserts.push_back(op("insert", (R"({"id": ")" + id + R"(", "subject": "s", "createdAt": "c", "updatedAt": "u"})").c_str()));
        if (i % 5 != 0)
            kept.insert(QString::fromStdString(id));
    }
    apply(QStringLiteral("thread"), inserts);
    database->dbQueue()->write([&](SQLite::Database& db) { shape_rows::purgeRowsMissingFrom(db, kept, QStringLiteral("thread")); });
    EXPECT_EQ(count(QStringLiteral("thread")), 2000);
    // The type -1 means the row itself is gone: t0 was inserted but is not in kept.
    EXPECT_EQ(cell("thread", "subject", "t0").first, -1);
}

TEST_F(ShapeRowWriterTest, ALocalCleanupRunsOnce)
{
    // The condition is a piece of SQL over the task table. It matches "old" with generation 0 and
    // spares "new" with generation 1.
    const ShapeLocalCleanup cleanup{QStringLiteral("task-generation-1"), QStringLiteral("generation < 1")};
    apply(QStringLiteral("task"), {op("insert", R"({"id": "old", "name": "n", "generation": "0", "createdAt": "c", "updatedAt": "u"})"),
                                   op("insert", R"({"id": "new", "name": "n", "generation": "1", "createdAt": "c", "updatedAt": "u"})")});
    const auto run = [&] {
        return database->dbQueue()->write(
            [&](SQLite::Database& db) { return shape_rows::runLocalCleanup(db, QStringLiteral("task"), cleanup); });
    };
    // The first run answers the number of rows it removed. The second answers nullopt and not 0,
    // which separates a cleanup that was skipped from one that ran and found nothing.
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("task")), 1);
}

} // namespace
} // namespace keldra::test
