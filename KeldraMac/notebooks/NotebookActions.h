#pragma once

#include "notebooks/NotebookRunGate.h"
#include "storage/NotebookResultRow.h"

#include <QString>

#include <functional>
#include <optional>

namespace keldra {

// What a notebook's document view lets the views inside it do to the notebook. The pane hands
// it down as an optional: views shown outside a notebook get none and leave out the controls that
// need it. Every action is called on the main thread and returns at once.
struct NotebookActions {
    // Asks the backend to run that code cell.
    std::function<void(const QString& cellId)> run;
    // Restores that cell at its current revision.
    std::function<void(const QString& cellId)> restore;
    // Records which parts of the cell are folded: "input", "output", "both", or none.
    std::function<void(const QString& cellId, const std::optional<QString>& collapsed)> collapse;
    // The notebook adds a chart cell with this definition after the cell.
    std::function<void(const QString& cellId, const QString& definition)> insertChart;
    // Asks where to save every row of the result in a format ("csv" or "parquet") and fetches it
    // there; returns when the save panel closes. Absent where the notebook cannot export.
    std::function<void(const NotebookResultRow& result, const QString& format)> exportResult;
    // Asks the notebook's Python to draw that cell's chart at a width in points. Absent while the
    // notebook's Python does not run on this computer.
    std::function<void(const QString& cellId, int width)> rerenderChart;
    // What the notebook's Python needs before a run, as the run buttons show it.
    NotebookRunGate runGate;
    // Starts what clears the notebook's run gate (setup, restart); nothing where none fits.
    std::function<void()> fixRunGate;
};

} // namespace keldra
