#pragma once

#include <QString>
#include <QStringList>

namespace keldra {

class RowReader;

// One run of a notebook, as the "notebook_run" table keeps it.
struct NotebookRunRow {
    QString id;
    QString status;
    // The cells of the run's manifest, in its order.
    QStringList cellIds;

    bool operator==(const NotebookRunRow&) const = default;
};

// A manifest that is not a list of objects names no cells; objects without a text "cellId" are
// skipped.
NotebookRunRow readNotebookRunRow(const RowReader& row);

} // namespace keldra
