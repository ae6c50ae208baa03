/*
 * Reads one notebook's rows from seven local tables into a plain value that can be compared with
 * another. Each query goes through one template that binds the asset id, steps the statement and
 * hands each row to a reader function. An exception on the way discards the half-filled local
 * snapshot.
 */
#include "notebooks/NotebookSnapshot.h"

#include "core/ServerDate.h"
#include "storage/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

// Fetches every row of the query before the caller's records are complete; the reader decodes
// each one as it is stepped.
template <class Row, class Read>
std::vector<Row> snapshotRows(SQLite::Database& db, const char* sql, const QString& assetId, Read read)
{
    SQLite::Statement query(db, sql);
    // SQLite numbers parameters from 1, so each query passed here needs the asset id as its first
    // placeholder.
    query.bind(1, assetId.toStdString());
    const RowReader row(query);
    std::vector<Row> rows;
    while (query.executeStep())
        rows.push_back(read(row));
    return rows;
}

KernelSessionRow readKernelSession(const RowReader& row)
{
    // The end time itself is dropped; a session counts as ended as soon as the column holds a
    // value.
    return KernelSessionRow{row.text("id"), row.optionalText("endedAt").has_value()};
}

} // namespace

const NotebookSnapshot& NotebookSnapshot::empty()
{
    // One shared instance, built on first use, so the returned reference stays valid between
    // calls.
    static const NotebookSnapshot snapshot;
    return snapshot;
}

NotebookSnapshot NotebookSnapshot::load(SQLite::Database& db, const QString& assetId)
{
    NotebookSnapshot snapshot;
    snapshot.cells = snapshotRows<NotebookCellRow>(db, "SELECT * FROM notebook_cell WHERE assetId = ? ORDER BY orderKey",
                                                   assetId, readNotebookCellRow);
    // Runs in any other status are left out, so a run disappears from the next snapshot once its
    // status moves on.
    snapshot.activeRuns = snapshotRows<NotebookRunRow>(
        db,
        "SELECT * FROM notebook_run WHERE assetId = ? AND status IN ('queued', 'claimed', 'running') ORDER BY createdAt",
        assetId, readNotebookRunRow);
    snapshot.executions = snapshotRows<NotebookExecutionRow>(db, "SELECT * FROM notebook_execution WHERE assetId = ?",
                                                             assetId, readNotebookExecutionRow);
    // The column name is quoted because INDEX is an SQL keyword.
    snapshot.outputs = snapshotRows<NotebookOutputRow>(
        db, R"(SELECT * FROM notebook_output WHERE assetId = ? ORDER BY "index")", assetId, readNotebookOutputRow);
    snapshot.results = snapshotRows<NotebookResultRow>(
        db, "SELECT * FROM notebook_result WHERE assetId = ? ORDER BY createdAt", assetId, readNotebookResultRow);
    snapshot.sessions = snapshotRows<KernelSessionRow>(db, "SELECT id, endedAt FROM kernel_session WHERE assetId = ?",
                                                       assetId, readKernelSession);
    snapshot.files = snapshotRows<NotebookFileRow>(
        db, "SELECT * FROM notebook_file WHERE assetId = ? AND uploadedAt IS NOT NULL", assetId, readNotebookFileRow);
    return snapshot;
}

} // namespace keldra
