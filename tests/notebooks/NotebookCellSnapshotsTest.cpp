/*
 * Checks how rows of the notebook_cell and notebook_file tables become data-cell and file-cell
 * snapshots. The fixture gives each test a database of its own; its helpers insert rows with plain
 * SQL through the queue's write side, and the snapshot functions read them back. One test goes
 * round the tables and hands a cell row and a map of uploads straight to the single-cell function.
 * The last test closes the queue first and shows two outcomes: the data-cell call on the queue
 * gives an empty list, while the file-cell read throws.
 */
#include "notebooks/NotebookCellSnapshots.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <atomic>

namespace keldra {
namespace {

using sandcell::DataCellSnapshot;
using sandcell::FileCellSnapshot;

class NotebookCellSnapshotsTest : public ::testing::Test {
protected:
    NotebookCellSnapshotsTest()
    {
        // The counter is shared by the whole process, so the first fixture gets snapshots-1, the
        // next snapshots-2, and no test meets rows another one left under the same ids.
        static std::atomic<int> folders{0};
        database = std::make_shared<AppDatabase>(QStringLiteral("snapshots-%1").arg(++folders));
    }
    // One test has closed the queue itself by now, so closing has to bear a second call.
    ~NotebookCellSnapshotsTest() override { database->dbQueue()->close(); }

    struct Cell {
        const char* id;
        const char* orderKey;
        const char* kind;
        const char* source;
        std::optional<const char*> attributes;
        const char* assetId = "nb";
        bool deleted = false;
    };

    void addCells(const std::vector<Cell>& cells)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            for (const Cell& cell : cells) {
                // The statement is prepared anew for each cell, so no binding carries over from
                // the cell before.
                SQLite::Statement insert(db, "INSERT INTO notebook_cell (id, assetId, orderKey, kind, source, attributes, "
                                             "updatedBy, createdAt, updatedAt, deletedAt) VALUES (?, ?, ?, ?, ?, ?, 'u', "
                                             "'2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z', ?)");
                insert.bind(1, cell.id);
                insert.bind(2, cell.assetId);
                insert.bind(3, cell.orderKey);
                insert.bind(4, cell.kind);
                insert.bind(5, cell.source);
                // A parameter left unbound is NULL in SQLite, which is how a cell without
                // attributes and a live cell without deletedAt are stored.
                if (cell.attributes)
                    insert.bind(6, *cell.attributes);
                if (cell.deleted)
                    insert.bind(7, "2026-01-02T00:00:00Z");
                insert.exec();
            }
        });
    }

    void addFileRow(const char* id, std::optional<const char*> uploadedAt, const char* name = nullptr)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement insert(db, "INSERT INTO notebook_file (id, assetId, name, format, bytes, sha256, storageRef, "
                                         "attachedBy, createdAt, uploadedAt) VALUES (?, 'nb', ?, 'csv', 42, 'abc', 's', "
                                         "'u', 'c', ?)");
            insert.bind(1, id);
            // A missing name is stored as an empty string, whereas a missing upload time below
            // stays NULL.
            insert.bind(2, name ? name : "");
            if (uploadedAt)
                insert.bind(3, *uploadedAt);
            insert.exec();
        });
    }

    std::vector<FileCellSnapshot> files()
    {
        return database->dbQueue()->read([](SQLite::Database& db) { return fileCellSnapshots(db, QStringLiteral("nb")); });
    }

    std::shared_ptr<AppDatabase> database;
};

TEST_F(NotebookCellSnapshotsTest, DataCellsAreNumberedAmongAllDataCellsInDocumentOrder)
{
    // In key order the live data cells of nb are a, f, b, named and broken, numbered 0 to 4. The
    // file cell f uses up 1 without being listed and named uses up 3 although it shows its own id,
    // so the unnamed ones read data0, data2 and data4. Deleted cells, other kinds and other
    // notebooks take no number.
    addCells({
        {"b", "c", "data", "y\n2", std::nullopt},
        {"f", "b", "data", "", R"({"id":"sales","values":{"file":"file-1"}})"},
        {"a", "a", "data", "x\n1", R"({"values":{"format":"csv","source":"https://example.com","n":3}})"},
        {"named", "d", "data", "[]", R"({"id":"points","values":{"format":"json"},"flags":["hidden"]})"},
        {"gone", "e", "data", "", R"({"id":"gone"})", "nb", true},
        {"code", "f", "python", "print(1)", std::nullopt},
        {"other", "g", "data", "", R"({"id":"elsewhere"})", "nb-2"},
        {"broken", "h", "data", "z", "not json"},
    });
    // The cell whose attributes are not JSON is kept with its text, as if it had no attributes.
    EXPECT_EQ(dataCellSnapshots(database->dbQueue(), QStringLiteral("nb")),
              (std::vector<DataCellSnapshot>{{"data0", "csv", "x\n1", "https://example.com"},
                                             {"data2", std::nullopt, "y\n2", std::nullopt},
                                             {"points", "json", "[]", std::nullopt},
                                             {"data4", std::nullopt, "z", std::nullopt}}));
}

TEST_F(NotebookCellSnapshotsTest, FileCellsNeedANameAndAnUploadedFile)
{
    // Each cell after the first fails one condition: f2's file has no upload time, f3 has no id,
    // and f4 names a file without a row.
    addCells({
        {"f1", "a", "data", "", R"({"id":"sales","values":{"file":"file-1","source":"crm"}})"},
        {"f2", "b", "data", "", R"({"id":"pending","values":{"file":"file-2"}})"},
        {"f3", "c", "data", "", R"({"values":{"file":"file-1"}})"},
        {"f4", "d", "data", "", R"({"id":"nothing","values":{"file":"file-9"}})"},
    });
    addFileRow("file-1", "2026-03-01T10:00:00Z", "sales.csv");
    addFileRow("file-2", std::nullopt, "pending.csv");
    EXPECT_EQ(files(), (std::vector<FileCellSnapshot>{
                           {"sales", "file-1", "sales.csv", "csv", "abc", 42, "crm", "2026-03-01T10:00:00Z"}}));
    // A waiting upload is not inline data either.
    EXPECT_TRUE(dataCellSnapshots(database->dbQueue(), QStringLiteral("nb")).empty());
}

TEST_F(NotebookCellSnapshotsTest, AFileRowWithoutValuesReadsEmpty)
{
    // Built by hand, this skips the upload condition: the default upload has no time, yet a
    // snapshot forms with empty texts and zero bytes.
    NotebookCellRow cell;
    cell.kind = QStringLiteral("data");
    cell.attributes = FenceAttributes{QStringLiteral("sales"), {{"file", "f"}}, {}};
    const std::map<QString, NotebookUpload> rows{{"f", NotebookUpload{}}};
    EXPECT_EQ(fileCellSnapshot(cell, rows), (FileCellSnapshot{"sales", "f", "", "", "", 0, std::nullopt, std::nullopt}));
    // With the file value gone there is nothing to look up in the map, so no snapshot forms.
    cell.attributes.values.clear();
    EXPECT_EQ(fileCellSnapshot(cell, rows), std::nullopt);
}

TEST_F(NotebookCellSnapshotsTest, AnUnreadableDatabaseGivesNoCells)
{
    addCells({{"a", "a", "data", "x", std::nullopt}});
    database->dbQueue()->close();
    EXPECT_TRUE(dataCellSnapshots(database->dbQueue(), QStringLiteral("nb")).empty());
    EXPECT_THROW(files(), std::exception);
}

} // namespace
} // namespace keldra
