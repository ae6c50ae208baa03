#pragma once

#include "sync/ShapeLogProtocol.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// A one-time removal of stale local rows, recorded under `key` in local_cleanups once done.
struct ShapeLocalCleanup {
    QString key;
    QString staleWhere;
};

// What one batch of a shape left out, or wrote in part, by reason. Printed once the batch is
// committed: a batch rolled back reports its failure instead.
struct ShapeBatchNotes {
    struct Group {
        // The operation or the columns left out, and why.
        QString what;
        QString reason;
        int rows = 0;
        QStringList firstIds;
    };
    std::vector<Group> groups;
    // Each row's own line, kept only while the sync's debug lines are on.
    QStringList rowLines;
    // The batch's change messages that named no row.
    int rowless = 0;

    // One line per reason at info, naming the shape, with the count and the first ids; each row's
    // at debug. Never a value the rows hold.
    void print(const QString& shape) const;
};

// The database side of shape sync: stored positions, one-time clean-ups and the writing of row
// operations. Each function runs inside the read or write transaction its caller opened.
// Table names come from the program's shape definitions; column names come from the server and are
// always quoted; every value is bound.
namespace shape_rows {

// Writes the operations into `localTable` and stores the new position under `syncStateKey`.
// `detailMode` turns inserts into updates of existing rows (an update that finds no row throws
// ShapeSyncError missingBaseRowForDetailSync) and skips deletes; `keepAssetContent` keeps a
// stored asset content that the server sends as an empty text. A null for a column the table
// requires keeps the stored value, or a new row takes the column's default; a new row without a
// value for a required column that has no default throws ShapeSyncError newRowWithoutRequiredValue.
// Any error leaves the batch and its position to be rolled back together. Returns what is not
// written, for the caller to print once the batch is committed.
ShapeBatchNotes applyShapeBatch(SQLite::Database& db, const QString& localTable, const QString& syncStateKey,
                     const std::vector<ShapeOperation>& operations, const ShapePosition& position, bool detailMode,
                     bool keepAssetContent);

std::optional<ShapePosition> readSyncState(SQLite::Database& db, const QString& syncStateKey);
void clearSyncState(SQLite::Database& db, const QString& syncStateKey);
std::optional<std::int64_t> countLocalRows(SQLite::Database& db, const QString& localTable);
// Deletes the rows whose id is not in `ids`.
void purgeRowsMissingFrom(SQLite::Database& db, const std::set<QString>& ids, const QString& localTable);
bool localCleanupPending(SQLite::Database& db, const ShapeLocalCleanup& cleanup);
// The number of rows removed, or none when the clean-up had already run.
std::optional<std::int64_t> runLocalCleanup(SQLite::Database& db, const QString& localTable,
                                            const ShapeLocalCleanup& cleanup);

QString quotedIdentifier(const QString& name);

} // namespace shape_rows

} // namespace keldra
