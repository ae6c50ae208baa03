#pragma once

#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookFileRow.h"
#include "notebooks/NotebookRunRow.h"
#include "storage/KernelSessionRow.h"
#include "storage/NotebookExecutionRow.h"
#include "storage/NotebookOutputRow.h"
#include "storage/NotebookResultRow.h"

#include <QString>

#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// Everything the notebook screens read of one notebook, in one pass over its local tables.
struct NotebookSnapshot {
    // Deleted cells included, by orderKey.
    std::vector<NotebookCellRow> cells;
    // Queued, claimed or running, oldest first.
    std::vector<NotebookRunRow> activeRuns;
    std::vector<NotebookExecutionRow> executions;
    // By index alone across all executions.
    std::vector<NotebookOutputRow> outputs;
    std::vector<NotebookResultRow> results;
    std::vector<KernelSessionRow> sessions;
    // Finished uploads only.
    std::vector<NotebookFileRow> files;

    static const NotebookSnapshot& empty();
    // Runs inside one read of the pool; throws the database's error, never a partial snapshot.
    static NotebookSnapshot load(SQLite::Database& db, const QString& assetId);

    bool operator==(const NotebookSnapshot&) const = default;
};

} // namespace keldra
