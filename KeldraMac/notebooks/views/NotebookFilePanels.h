#pragma once

#include "storage/NotebookResultRow.h"

#include <QString>

namespace keldra::NotebookFiles {

// The user's side of notebook files: each shows its open or save panel, then runs the transfer on
// the main thread and shows a warning alert when it fails. With no account signed in, or when the
// panel is cancelled, nothing is shown.

// Imports a chosen Jupyter notebook as a new notebook and opens it.
void chooseImport();
// Saves the notebook with its latest outputs as a Jupyter notebook, proposing the title as its name.
void exportNotebook(const QString& notebookId, const QString& title);
// Saves every row of the result in the format ("csv" or "parquet").
void exportResult(const QString& notebookId, const NotebookResultRow& row, const QString& format);

} // namespace keldra::NotebookFiles
