#pragma once

#include "api/APIClient.h"
#include "api/models/NotebookFileTransfer.h"
#include "storage/NotebookResultRow.h"

#include <QCoroTask>
#include <QLocale>
#include <QString>

#include <exception>

namespace keldra::NotebookFiles {

// What moves whole files between the user's disk and the backend: a Jupyter notebook imported as
// a new notebook, a notebook exported as one, a published result exported as CSV or Parquet. The
// panels and alerts around them are the notebook views'; nothing here keeps state.

// Uploads the file (streamed from disk) to the place the backend names and makes a notebook of
// it. Throws the file system's, the backend's or the transfer's error of the first step that fails.
QCoro::Task<Imported> importNotebook(QString filePath, QString title, APIClient client);
// Writes the notebook's Jupyter file to the destination, whole or not at all.
QCoro::Task<void> exportNotebook(QString notebookId, QString destination, APIClient client);
// Downloads every row of the result in the format and puts the file at the destination, whole
// or not at all.
QCoro::Task<void> exportResult(QString notebookId, NotebookResultRow row, QString format, QString destination,
                               APIClient client);

// A file name without the characters file systems and shells trip over, trimmed, at most 120
// characters; "Notebook" when nothing is left.
QString safeFileName(const QString& text);
// A chosen file's name without its last extension: the new notebook's title.
QString importTitle(const QString& fileName);
// "sales.csv" for the result #sales.
QString resultFileName(const NotebookResultRow& row, const QString& format);
// "Export every row of #sales (12,400 rows) as CSV."
QString resultExportMessage(const NotebookResultRow& row, const QString& format, const QLocale& locale);

// The sentence under "This notebook couldn't be imported.".
QString importFailureSentence(const std::exception_ptr& error);
// The error's own description, under the export alerts.
QString failureDescription(const std::exception_ptr& error);

} // namespace keldra::NotebookFiles
