#include "notebooks/NotebookSnapshot.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <atomic>

namespace keldra {
namespace {

// One row selected from literals, so that the readers meet values the schema would refuse.
template <class Read>
auto readLiteralRow(const char* select, Read read)
{
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    SQLite::Statement query(db, select);
    const RowReader row(query);
    EXPECT_TRUE(query.executeStep());
    return read(row);
}

NotebookCellRow cellWith(const std::string& columns)
{
    return readLiteralRow(("SELECT 'c' AS id, 'a' AS orderKey, 'python' AS kind, " + columns).c_str(),
                          readNotebookCellRow);
}

TEST(NotebookSnapshotRowsTest, ResultColumnsReadWithTheirDefaults)
{
    const auto result = [](const char* createdAt) {
        return readLiteralRow((std::string("SELECT 'e' AS executionId, 'c' AS cellId, 'q1' AS ref, NULL AS schema, "
                                           "NULL AS rowCount, NULL AS previewRows, NULL AS inputs, ")
                               + createdAt + " AS createdAt")
                                  .c_str(),
                              readNotebookResultRow);
    };
    for (const char* unreadable : {"NULL", "'yesterday'"}) {
        const NotebookResultRow bare = result(unreadable);
        EXPECT_EQ(bare.schema, QStringLiteral("[]")) << unreadable;
        EXPECT_EQ(bare.previewRows, QStringLiteral("[]")) << unreadable;
        EXPECT_EQ(bare.rowCount, 0) << unreadable;
        EXPECT_EQ(bare.createdAt, Timestamp::min()) << unreadable;
    }
}

TEST(NotebookSnapshotRowsTest, CellColumnsReadLeniently)
{
    const NotebookCellRow bare = cellWith("NULL AS revision, NULL AS source, NULL AS updatedAt, NULL AS executable");
    EXPECT_EQ(bare.revision, 1);
    EXPECT_EQ(bare.source, QString());
    // Unknown edit times are the distant past: before any execution's finish, also one before 1970.
    EXPECT_EQ(bare.updatedAt, Timestamp::min());
    EXPECT_FALSE(bare.executable);
    EXPECT_EQ(cellWith("'yesterday' AS updatedAt").updatedAt, Timestamp::min());

    const std::vector<std::pair<const char*, bool>> flags{
        {"'YeS'", true}, {"'t'", true},   {"'1'", true},   {"'no'", false}, {"'tru'", false},
        {"2", true},     {"0.0", false},  {"0.5", true},   {"NULL", false}, {"x'01'", false},
    };
    for (const auto& [value, expected] : flags)
        EXPECT_EQ(cellWith(std::string(value) + " AS executable").executable, expected) << value;
}

TEST(NotebookSnapshotRowsTest, CellMetadataAndAttributes)
{
    const std::vector<std::tuple<const char*, std::optional<QString>, bool>> metadata{
        {R"('{"collapsed":"output"}')", QStringLiteral("output"), true},
        {R"('{"collapsed":"both"}')", QStringLiteral("both"), true},
        {R"('{"collapsed":"input"}')", QStringLiteral("input"), false},
        {R"('{"collapsed":true}')", std::nullopt, false},
        {"'[1]'", std::nullopt, false},
        {"'{oops'", std::nullopt, false},
        {"NULL", std::nullopt, false},
    };
    for (const auto& [value, collapsed, hidesOutput] : metadata) {
        const NotebookCellRow cell = cellWith(std::string(value) + " AS metadata");
        EXPECT_EQ(cell.collapsed, collapsed) << value;
        EXPECT_EQ(cell.outputCollapsed(), hidesOutput) << value;
    }

    const NotebookCellRow cell = cellWith(R"('{"id":"sales","values":{"a":"x","n":3},"flags":["hidden"]}' AS attributes)");
    EXPECT_EQ(cell.attributes.id, QStringLiteral("sales"));
    EXPECT_EQ(cell.attributes.values, (std::map<QString, QString>{{"a", "x"}}));
    EXPECT_EQ(cell.attributes.flags, QStringList{"hidden"});
    EXPECT_TRUE(cellWith(R"('{"flags":["a",1]}' AS attributes)").attributes.flags.isEmpty());
    EXPECT_EQ(cellWith(R"('["id"]' AS attributes)").attributes, FenceAttributes{});
}

TEST(NotebookSnapshotRowsTest, RunManifestsAndFileProfiles)
{
    const auto run = [](const char* manifest) {
        return readLiteralRow((std::string("SELECT 'r' AS id, 'queued' AS status, ") + manifest + " AS manifest").c_str(),
                              readNotebookRunRow)
            .cellIds;
    };
    EXPECT_EQ(run(R"('[{"cellId":"a"},{"other":1},{"cellId":"c"}]')"), (QStringList{"a", "c"}));
    EXPECT_EQ(run(R"('[{"cellId":"a"},"b"]')"), QStringList{});
    EXPECT_EQ(run("NULL"), QStringList{});

    const auto file = [](const char* profile) {
        return readLiteralRow(
            (std::string("SELECT 'f' AS id, NULL AS name, NULL AS format, NULL AS bytes, ") + profile + " AS profile").c_str(),
            readNotebookFileRow);
    };
    const NotebookFileRow bare = file("NULL");
    EXPECT_EQ(bare, (NotebookFileRow{"f", "", "", 0, {}, 0, false, {}}));

    const NotebookFileRow profiled = file(
        R"('{"columns":[{"name":"x"},{"type":"int"},{"name":"y","type":"int"}],"rowCount":12.9,"rowCountExact":1,)"
        R"("previewRows":[{"b":1,"a":2}]}')");
    EXPECT_EQ(profiled.columns, (std::vector<NotebookFileRow::Column>{{"x", "text"}, {"y", "int"}}));
    EXPECT_EQ(profiled.rowCount, 12);
    EXPECT_TRUE(profiled.rowCountExact);
    EXPECT_EQ(profiled.preview.columns, (QStringList{"x", "y"}));
    EXPECT_EQ(profiled.preview.rows.size(), 1u);

    // Counts beyond what an integer holds are no count at all.
    EXPECT_EQ(file(R"('{"rowCount":1e300,"rowCountExact":true}')").rowCount, 0);
    EXPECT_EQ(file(R"('{"rowCount":"12","columns":{"name":"x"}}')"), bare);
}

class NotebookSnapshotTest : public ::testing::Test {
protected:
    NotebookSnapshotTest()
    {
        static std::atomic<int> folders{0};
        database = std::make_shared<AppDatabase>(QStringLiteral("notebook-snapshot-%1").arg(++folders));
    }
    ~NotebookSnapshotTest() override { database->dbQueue()->close(); }

    void exec(const char* sql)
    {
        database->dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
    }

    NotebookSnapshot load(const char* assetId = "nb")
    {
        return database->dbQueue()->read(
            [&](SQLite::Database& db) { return NotebookSnapshot::load(db, QString::fromUtf8(assetId)); });
    }

    void seed()
    {
        exec(R"(INSERT INTO notebook_cell (id, assetId, orderKey, kind, source, updatedBy, createdAt, updatedAt, deletedAt)
                VALUES ('b', 'nb', 'b', 'python', 'x', 'u', 'c', '2026-01-01T00:00:00Z', NULL),
                       ('a', 'nb', 'a', 'markdown', '# T', 'u', 'c', '2026-01-01T00:00:00Z', '2026-01-02T00:00:00Z'),
                       ('z', 'other', 'a', 'python', '', 'u', 'c', 'c', NULL))");
        exec(R"(INSERT INTO notebook_run (id, assetId, kind, requestedBy, manifest, status, createdAt, expiresAt)
                VALUES ('r2', 'nb', 'cell', 'u', '[]', 'running', '2026-01-02', 'e'),
                       ('r1', 'nb', 'cell', 'u', '[{"cellId":"b"}]', 'queued', '2026-01-01', 'e'),
                       ('r0', 'nb', 'cell', 'u', '[]', 'succeeded', '2026-01-01', 'e'))");
        exec(R"(INSERT INTO notebook_execution (id, runId, assetId, cellId, revision, "order", status, finishedAt)
                VALUES ('e1', 'r1', 'nb', 'b', 1, 0, 'ok', '2026-01-01T00:00:01Z'),
                       ('e2', 'r1', 'nb', 'a', 1, 1, 'ok', 'soon'))");
        exec(R"(INSERT INTO notebook_output (id, executionId, assetId, cellId, "index", outputType, text, createdAt)
                VALUES ('o1', 'e1', 'nb', 'b', 1, 'stream', 'b1', 'c'), ('o2', 'e2', 'nb', 'a', 0, 'stream', 'a0', 'c'),
                       ('o3', 'e1', 'nb', 'b', 0, 'stream', 'b0', 'c'), ('o4', 'e2', 'nb', 'a', 1, 'stream', 'a1', 'c'))");
        exec(R"(INSERT INTO notebook_result (id, executionId, assetId, cellId, ref, schema, rowCount, previewRows, createdAt)
                VALUES ('s1', 'e1', 'nb', 'b', 'df', '[]', 3, '[]', '2026-01-01T00:00:00Z'))");
        exec(R"(INSERT INTO kernel_session (id, assetId, deviceId, imageDigest, startedAt, endedAt)
                VALUES ('k1', 'nb', 'd', 'i', 's', 'not a date'), ('k2', 'nb', 'd', 'i', 's', NULL))");
        exec(R"(INSERT INTO notebook_file (id, assetId, name, format, bytes, sha256, storageRef, attachedBy, createdAt,
                                           uploadedAt)
                VALUES ('f1', 'nb', 'a.csv', 'csv', 4, 'h', 's', 'u', 'c', 'u'),
                       ('f2', 'nb', 'b.csv', 'csv', 4, 'h', 's', 'u', 'c', NULL))");
    }

    std::shared_ptr<AppDatabase> database;
};

TEST_F(NotebookSnapshotTest, LoadsEveryListInItsOrder)
{
    seed();
    const NotebookSnapshot snapshot = load();

    ASSERT_EQ(snapshot.cells.size(), 2u);
    EXPECT_EQ(snapshot.cells[0].id, QStringLiteral("a"));
    EXPECT_TRUE(snapshot.cells[0].deleted);
    ASSERT_EQ(snapshot.activeRuns.size(), 2u);
    EXPECT_EQ(snapshot.activeRuns[0], (NotebookRunRow{"r1", "queued", {"b"}}));
    ASSERT_EQ(snapshot.executions.size(), 2u);
    EXPECT_TRUE(snapshot.executions[0].finishedAt.has_value());
    EXPECT_FALSE(snapshot.executions[1].finishedAt.has_value());

    QStringList outputs;
    for (const NotebookOutputRow& output : snapshot.outputs)
        outputs.append(QString::number(output.index));
    EXPECT_EQ(outputs, (QStringList{"0", "0", "1", "1"}));
    EXPECT_EQ(snapshot.results.size(), 1u);
    EXPECT_EQ(snapshot.sessions, (std::vector<KernelSessionRow>{{"k1", true}, {"k2", false}}));
    ASSERT_EQ(snapshot.files.size(), 1u);
    EXPECT_EQ(snapshot.files[0].id, QStringLiteral("f1"));

    EXPECT_EQ(load(), snapshot);
    exec("UPDATE notebook_file SET format = 'tsv' WHERE id = 'f1'");
    EXPECT_NE(load(), snapshot);
    EXPECT_EQ(load("none"), NotebookSnapshot::empty());
}

} // namespace
} // namespace keldra
