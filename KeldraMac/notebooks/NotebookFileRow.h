#pragma once

#include "charts/ScientificData.h"

#include <QString>

#include <vector>

namespace keldra {

class RowReader;

// One uploaded data file of a notebook with its profile, as the "notebook_file" table keeps it.
struct NotebookFileRow {
    struct Column {
        QString name;
        QString type;

        bool operator==(const Column&) const = default;
    };

    QString id;
    QString name;
    QString format;
    qint64 bytes = 0;
    std::vector<Column> columns;
    qint64 rowCount = 0;
    bool rowCountExact = false;
    ScientificDataset preview;

    bool operator==(const NotebookFileRow&) const = default;
};

// The profile JSON gives the columns, the row count and the preview; anything unreadable in it
// counts as absent.
NotebookFileRow readNotebookFileRow(const RowReader& row);

} // namespace keldra
