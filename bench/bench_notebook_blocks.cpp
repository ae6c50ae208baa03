// A notebook of every cell kind, at 200 and 2,000 cells, with outputs of 1 to 100 KB: the load of
// its snapshot and the build of its blocks at the larger size against the smaller
// (`blocks_linearity_ratio`, ten times the cells), and the snapshot load against a bare fetch of
// the same rows through SQLiteCpp (`snapshot_load_ratio`).

#include "BenchStats.h"
#include "BenchTiming.h"

#include "notebooks/NotebookBlocks.h"
#include "notebooks/NotebookSnapshot.h"
#include "storage/DatabaseMigrator.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace keldra;

// Each timed figure is the median of this many runs, so a single slow one, such as a first run on
// a cold cache, does not set it.
constexpr int benchRuns = 9;
const std::array<const char*, 7> snapshotQueries{
    "SELECT * FROM notebook_cell WHERE assetId = ? ORDER BY orderKey",
    "SELECT * FROM notebook_run WHERE assetId = ? AND status IN ('queued', 'claimed', 'running') ORDER BY createdAt",
    "SELECT * FROM notebook_execution WHERE assetId = ?",
    R"(SELECT * FROM notebook_output WHERE assetId = ? ORDER BY "index")",
    "SELECT * FROM notebook_result WHERE assetId = ? ORDER BY createdAt",
    "SELECT id, endedAt FROM kernel_session WHERE assetId = ?",
    "SELECT * FROM notebook_file WHERE assetId = ? AND uploadedAt IS NOT NULL",
};

// The source depends only on the cell's number and kind, so every run of the bench builds the same
// notebook.
std::string cellSource(int i, const std::string& kind)
{
    if (kind == "markdown")
        return "# Section " + std::to_string(i) + "\n\nSome prose about it.\n\n```math\nx_" + std::to_string(i) + "\n```\n";
    if (kind == "data")
        return "x,y\n1,2\n3,4\n";
    if (kind == "chart")
        return R"({"data":{"name":"#q)" + std::to_string(i - 3)
            + R"("},"mark":"point","encoding":{"x":{"field":"x","type":"quantitative"},"y":{"field":"y","type":"quantitative"}}})";
    if (kind == "sql")
        return "select x, y from t" + std::to_string(i);
    return "print(" + std::to_string(i) + ")";
}

// Kinds repeat every six cells in the order of `kinds`: cell 0 is Python, cell 2 SQL, cell 8 SQL
// again. `notebookOf` relies on these positions to choose the cells that get a run, so a reordered
// list needs its test changed too.
void insertCell(SQLite::Database& db, int i)
{
    static const std::array<const char*, 6> kinds{"python", "markdown", "sql", "data", "chart", "math"};
    const std::string kind = kinds[std::size_t(i) % kinds.size()];
    const std::string id = "c" + std::to_string(i);
    SQLite::Statement cell(db, "INSERT INTO notebook_cell (id, assetId, orderKey, kind, language, executable, source, "
                               "attributes, revision, updatedBy, createdAt, updatedAt) VALUES (?, 'nb', ?, ?, ?, ?, ?, ?, 1, "
                               "'u', 'c', '2026-01-01T00:00:00Z')");
    char key[16];
    // Zero padding makes text order equal to number order: k000002 sorts before k000010, where k2
    // would sort after k10. The snapshot query orders by this column.
    std::snprintf(key, sizeof key, "k%06d", i);
    cell.bind(1, id);
    cell.bind(2, key);
    cell.bind(3, kind);
    cell.bind(4, kind);
    cell.bind(5, kind == "python" || kind == "sql" ? 1 : 0);
    cell.bind(6, cellSource(i, kind));
    // Cell 12 gets {"id":"q12"}, the name that its result refers to as #q12 in `insertRun`.
    cell.bind(7, R"({"id":"q)" + std::to_string(i) + R"("})");
    cell.exec();
}

// Gives one cell an execution, a stdout output and a result. The execution has the cell's
// revision, 1, and starts a day after the cell's `updatedAt`, so it belongs to the source as it
// stands.
void insertRun(SQLite::Database& db, int i)
{
    const std::string cellId = "c" + std::to_string(i);
    const std::string execution = "e" + std::to_string(i);
    SQLite::Statement run(db, "INSERT INTO notebook_execution (id, runId, assetId, cellId, revision, \"order\", sessionId, "
                              "executionSeq, status, startedAt, finishedAt) VALUES (?, 'r', 'nb', ?, 1, 0, 's', ?, 'ok', "
                              "'2026-01-02T00:00:00Z', '2026-01-02T00:00:01Z')");
    run.bind(1, execution);
    run.bind(2, cellId);
    run.bind(3, i);
    run.exec();
    // Output text of 1 KB, and 100 KB in every tenth run.
    SQLite::Statement output(db, "INSERT INTO notebook_output (id, executionId, assetId, cellId, \"index\", outputType, "
                                 "name, text, createdAt) VALUES (?, ?, 'nb', ?, 0, 'stream', 'stdout', ?, 'c')");
    output.bind(1, "o" + std::to_string(i));
    output.bind(2, execution);
    output.bind(3, cellId);
    // The size goes by cell number, not by a count of runs. Of cells 0 to 29 ten are run, and
    // cells 0 and 20 among them get the 102,400 bytes. That makes 13 large outputs in 200 cells
    // and 133 in 2,000, so the bytes grow about in step with the cells and the linearity ratio
    // stays meaningful.
    output.bind(4, std::string(i % 10 == 0 ? 100 * 1024 : 1024, 'x'));
    output.exec();
    SQLite::Statement result(db, "INSERT INTO notebook_result (id, executionId, assetId, cellId, ref, schema, rowCount, "
                                 "previewRows, createdAt) VALUES (?, ?, 'nb', ?, ?, '[{\"name\":\"x\"},{\"name\":\"y\"}]', "
                                 "500, '[{\"x\":1,\"y\":2},{\"x\":2,\"y\":3}]', '2026-01-02T00:00:01Z')");
    result.bind(1, "res" + std::to_string(i));
    result.bind(2, execution);
    result.bind(3, cellId);
    result.bind(4, "#q" + std::to_string(i));
    result.exec();
}

// Opens a migrated database at the path and fills it with one notebook, `nb`, whose executions all
// name the session `s` inserted first. The caller closes the pool.
std::shared_ptr<DatabasePool> notebookOf(const QString& path, int cells)
{
    auto pool = DatabasePool::open(path, [](SQLite::Database& db) { DatabaseMigrator::migrate(db); });
    pool->write([&](SQLite::Database& db) {
        db.exec("INSERT INTO kernel_session (id, assetId, deviceId, imageDigest, startedAt) VALUES ('s', 'nb', 'd', 'i', 's')");
        for (int i = 0; i < cells; ++i) {
            insertCell(db, i);
            // Remainders 0 and 2 are the Python and SQL cells, the two kinds marked executable.
            // That gives 67 runs in 200 cells and 667 in 2,000.
            if (i % 6 == 0 || i % 6 == 2)
                insertRun(db, i);
        }
    });
    return pool;
}

NotebookSnapshot loadSnapshot(DatabasePool& pool)
{
    return pool.read([](SQLite::Database& db) { return NotebookSnapshot::load(db, QStringLiteral("nb")); });
}

// The reference for the snapshot load. The ratio compares like with like only while
// `snapshotQueries` selects the rows that the snapshot reads, and each query there must take the
// asset id as its single parameter.
std::size_t bareFetch(DatabasePool& pool)
{
    return pool.read([](SQLite::Database& db) {
        std::size_t bytes = 0;
        for (const char* sql : snapshotQueries) {
            SQLite::Statement query(db, sql);
            query.bind(1, "nb");
            while (query.executeStep()) {
                // Reading every column as a string makes SQLite hand over the whole value, the 100
                // KB texts included. Stepping through the rows alone would leave that cost out of
                // the reference.
                for (int column = 0; column < query.getColumnCount(); ++column)
                    bytes += query.getColumn(column).getString().size();
            }
        }
        return bytes;
    });
}

template <class Work>
double medianSeconds(Work work)
{
    std::vector<double> runs;
    for (int run = 0; run < benchRuns; ++run) {
        const auto start = bench::SteadyClock::now();
        work();
        runs.push_back(bench::secondsSince(start));
    }
    return bench::percentile(runs, 0.5);
}

// Loading and building are timed together. The size check also puts the built blocks to use; if it
// fails, it only warns, and the figures are still printed.
double loadAndBuildSeconds(DatabasePool& pool)
{
    return medianSeconds([&] {
        const NotebookSnapshot snapshot = loadSnapshot(pool);
        if (NotebookBlocks::blocks(snapshot).size() < snapshot.cells.size())
            std::fprintf(stderr, "fewer blocks than cells\n");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const auto small = notebookOf(folder.filePath("small.sqlite"), 200);
    const auto large = notebookOf(folder.filePath("large.sqlite"), 2000);

    const double smallSeconds = loadAndBuildSeconds(*small);
    const double largeSeconds = loadAndBuildSeconds(*large);
    // The load alone, at the larger size, so that the ratio to the bare fetch has no block
    // building in it.
    const double loadSeconds = medianSeconds([&] { loadSnapshot(*large); });

    const double bareSeconds = medianSeconds([&] { bareFetch(*large); });

    std::printf("blocks_200_seconds: %.6f\n", smallSeconds);
    std::printf("blocks_2000_seconds: %.6f\n", largeSeconds);
    // The larger notebook has ten times the cells, so linear work gives about 10, while quadratic
    // work would tend towards 100.
    std::printf("blocks_linearity_ratio: %.2f\n", largeSeconds / smallSeconds);
    std::printf("snapshot_load_seconds: %.6f\n", loadSeconds);
    std::printf("bare_fetch_seconds: %.6f\n", bareSeconds);
    std::printf("snapshot_load_ratio: %.2f\n", loadSeconds / bareSeconds);
    // The pools are closed before `folder` goes out of scope and deletes the database files.
    small->close();
    large->close();
    return 0;
}
