#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

class RowReader;

// One execution result of a notebook cell, as the "notebook_result" table keeps it.
struct NotebookResultRow {
    QString executionId;
    QString cellId;
    // Unique among one cell's results; also the data name a chart definition reads it by.
    QString ref;
    // A JSON array of column objects, each with "name" and "type".
    QString schema;
    // Rows of the full result, of which only the preview is kept.
    qint64 rowCount = 0;
    // A JSON array of row objects keyed by column name.
    QString previewRows;
    std::optional<QString> inputs;
    Timestamp createdAt{};

    bool operator==(const NotebookResultRow&) const = default;
};

// NULL schema and preview read as "[]", a NULL row count as 0, a NULL or unreadable creation time
// as the distant past.
NotebookResultRow readNotebookResultRow(const RowReader& row);

} // namespace keldra
