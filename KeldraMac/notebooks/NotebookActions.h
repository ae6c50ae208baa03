#pragma once

#include "storage/NotebookResultRow.h"

#include <QString>

#include <functional>

namespace keldra {

// What a notebook's document view lets the views inside it do to the notebook.
struct NotebookActions {
    // Returns at once; the notebook adds a chart cell with this definition after the cell.
    std::function<void(const QString& cellId, const QString& definition)> insertChart;
    // Asks where to save every row of the result in a format ("csv" or "parquet") and fetches it
    // there; returns when the save panel closes. Absent where the notebook cannot export.
    std::function<void(const NotebookResultRow& result, const QString& format)> exportResult;
};

} // namespace keldra
