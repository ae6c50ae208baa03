#pragma once

#include "notebooks/NotebookCellRow.h"

#include <sandcell/CellSnapshots.h>

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class DatabasePool;

// One uploaded data file of a notebook, as the "notebook_file" table keeps it.
struct NotebookUpload {
    QString name;
    QString format;
    QString sha256;
    qint64 bytes = 0;
    std::optional<QString> uploadedAt;
};

// A notebook's data cells (not deleted, in document order) as a run reads them at that moment.
// Throws the database's error.
std::vector<NotebookCellRow> dataCellRows(SQLite::Database& db, const QString& assetId);
// The inline data cells; a cell without a name is "data" + its position among all data cells,
// file cells counted. A database that cannot be read gives none.
std::vector<sandcell::DataCellSnapshot> dataCellSnapshots(const std::shared_ptr<DatabasePool>& database,
                                                          const QString& assetId);
// The data cells that stand for an uploaded file. Throws the database's error.
std::vector<sandcell::FileCellSnapshot> fileCellSnapshots(SQLite::Database& db, const QString& assetId);
// The cell's file snapshot: none without a name, without a "file" value or without that upload.
std::optional<sandcell::FileCellSnapshot> fileCellSnapshot(const NotebookCellRow& cell,
                                                           const std::map<QString, NotebookUpload>& files);

} // namespace keldra
