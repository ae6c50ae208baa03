/*
 * Reads a notebook's data cells and uploaded files and builds the snapshots a run works from.
 * dataCellRows() supplies the ordered rows to both builders: dataCellSnapshots() takes the cells
 * without a "file" value, fileCellSnapshots() those whose "file" value names a row uploadedFiles()
 * found. A file cell whose upload is not found is therefore in neither result.
 */
#include "notebooks/NotebookCellSnapshots.h"

#include "storage/DatabasePool.h"
#include "storage/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

std::optional<QString> snapshotValue(const NotebookCellRow& cell, const char* key)
{
    const auto found = cell.attributes.values.find(QString::fromLatin1(key));
    if (found == cell.attributes.values.end())
        return std::nullopt;
    return found->second;
}

// The key's presence decides, even when its value is empty, so such a cell is never treated as
// inline data.
bool isFileCell(const NotebookCellRow& cell)
{
    return cell.attributes.values.contains(QStringLiteral("file"));
}

// A value of the wrong kind counts as none.
std::optional<QString> snapshotText(SQLite::Statement& query, const char* column)
{
    const SQLite::Column value = query.getColumn(column);
    if (!value.isText())
        return std::nullopt;
    return QString::fromStdString(value.getString());
}

// A NULL, text or real value gives 0.
qint64 snapshotInteger(SQLite::Statement& query, const char* column)
{
    const SQLite::Column value = query.getColumn(column);
    return value.isInteger() ? value.getInt64() : 0;
}

// Keyed by file id. A file whose uploadedAt is still NULL is left out, so a cell that points to it
// yields no snapshot.
std::map<QString, NotebookUpload> uploadedFiles(SQLite::Database& db, const QString& assetId)
{
    SQLite::Statement query(db, "SELECT * FROM notebook_file WHERE assetId = ? AND uploadedAt IS NOT NULL");
    query.bind(1, assetId.toStdString());
    std::map<QString, NotebookUpload> files;
    while (query.executeStep()) {
        NotebookUpload row{snapshotText(query, "name").value_or(QString()),
                            snapshotText(query, "format").value_or(QString()),
                            snapshotText(query, "sha256").value_or(QString()), snapshotInteger(query, "bytes"),
                            snapshotText(query, "uploadedAt")};
        // The first row of an id is kept.
        files.emplace(snapshotText(query, "id").value_or(QString()), std::move(row));
    }
    return files;
}

} // namespace

std::vector<NotebookCellRow> dataCellRows(SQLite::Database& db, const QString& assetId)
{
    SQLite::Statement query(
        db, "SELECT * FROM notebook_cell WHERE assetId = ? AND kind = 'data' AND deletedAt IS NULL ORDER BY orderKey");
    query.bind(1, assetId.toStdString());
    // One reader serves the whole loop: it reads from the row the last executeStep() reached.
    const RowReader row(query);
    std::vector<NotebookCellRow> cells;
    while (query.executeStep())
        cells.push_back(readNotebookCellRow(row));
    return cells;
}

std::vector<sandcell::DataCellSnapshot> dataCellSnapshots(const std::shared_ptr<DatabasePool>& database,
                                                          const QString& assetId)
{
    std::vector<NotebookCellRow> cells;
    // Every exception ends in an empty list, so a caller cannot tell a failed read from a notebook
    // without data cells.
    try {
        cells = database->read([&](SQLite::Database& db) { return dataCellRows(db, assetId); });
    } catch (...) {
        return {};
    }
    std::vector<sandcell::DataCellSnapshot> snapshots;
    for (std::size_t position = 0; position < cells.size(); ++position) {
        const NotebookCellRow& cell = cells[position];
        // Skipped cells still use up a position. For an unnamed inline cell, a file cell and
        // another unnamed inline cell, the names are data0 and data2.
        if (isFileCell(cell))
            continue;
        snapshots.push_back({cell.attributes.id.value_or(QStringLiteral("data") + QString::number(position)),
                             snapshotValue(cell, "format"), cell.source, snapshotValue(cell, "source")});
    }
    return snapshots;
}

std::vector<sandcell::FileCellSnapshot> fileCellSnapshots(SQLite::Database& db, const QString& assetId)
{
    // Cells and files come from two statements, so they show the same moment only if the caller
    // runs both in one read transaction.
    const std::vector<NotebookCellRow> cells = dataCellRows(db, assetId);
    const std::map<QString, NotebookUpload> files = uploadedFiles(db, assetId);
    std::vector<sandcell::FileCellSnapshot> snapshots;
    for (const NotebookCellRow& cell : cells) {
        if (auto snapshot = fileCellSnapshot(cell, files))
            snapshots.push_back(std::move(*snapshot));
    }
    return snapshots;
}

std::optional<sandcell::FileCellSnapshot> fileCellSnapshot(const NotebookCellRow& cell,
                                                           const std::map<QString, NotebookUpload>& files)
{
    const std::optional<QString> fileId = snapshotValue(cell, "file");
    // A file cell gets no name made from its position, unlike an inline one: without an id it is
    // left out.
    if (!cell.attributes.id || !fileId)
        return std::nullopt;
    const auto file = files.find(*fileId);
    if (file == files.end())
        return std::nullopt;
    const NotebookUpload& row = file->second;
    // Name, format, hash and size come from the upload's row; a "format" value on the cell itself
    // is not used. Only the id, the file id and "source" come from the cell.
    return sandcell::FileCellSnapshot{*cell.attributes.id, *fileId,     row.name,
                                      row.format,          row.sha256,  row.bytes,
                                      snapshotValue(cell, "source"), row.uploadedAt};
}

} // namespace keldra
