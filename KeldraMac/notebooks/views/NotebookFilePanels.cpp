/*
 * Lets the user pick a file and then imports or exports notebook content through the signed-in
 * account's client. Each entry point fetches the client first, then runs a modal panel, and
 * returns quietly if either gives nothing. Only after that is a coroutine detached to do the
 * transfer, holding its own copies of the ids, path and client because the caller has returned by
 * then. A failure is caught inside the coroutine and ends in an alert, while a successful import
 * goes on to open the new notebook.
 */
#include "notebooks/views/NotebookFilePanels.h"

#include "app/AppDependencies.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/views/AlertDialog.h"
#include "core/Detached.h"
#include "notebooks/NotebookFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace keldra::NotebookFiles {

namespace {

const QString jupyterFilter = QStringLiteral("Jupyter Notebook (*.ipynb)");

// Null while the app has no dependencies. Callers capture the returned shared pointer, which keeps
// the client alive for the whole transfer even if the app lets go of its own.
std::shared_ptr<APIClient> signedInClient()
{
    const std::optional<AppDependencies>& deps = AppModel::shared().deps();
    return deps ? deps->apiClient() : nullptr;
}

// The chosen file, or none when the panel was cancelled.
std::optional<QString> runPanel(QFileDialog::AcceptMode mode, const QString& message, const QString& filter,
                                const QString& proposedName = {})
{
    QFileDialog panel(QApplication::activeWindow(), message);
    panel.setAcceptMode(mode);
    // Opening accepts only a file that exists, while saving must also accept a name that is not on
    // disk yet.
    panel.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    panel.setNameFilter(filter);
    panel.setDirectory(QDir::homePath());
    if (!proposedName.isEmpty())
        panel.selectFile(proposedName);
    // exec() blocks in its own event loop until the panel closes. The check for an empty selection
    // keeps constFirst() from being called on an empty list.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

void showFailure(const QString& message, const QString& informative)
{
    AlertDialog::open(QApplication::activeWindow(), AlertDialog::Spec{QStringLiteral("notebookFileFailure"), message,
                                                                      informative, std::nullopt, QStringLiteral("OK")});
}

void openImported(const Imported& imported)
{
    AppState& state = AppModel::shared().appState();
    state.navigation().setSettingsSection(std::nullopt);
    state.open(MacSection::write, imported.id, imported.title, MacViewHint::default_);
}

// The parameters are taken by value so that they live in the coroutine's frame across the
// co_await; references to the caller's strings could dangle once it is suspended.
QCoro::Task<void> runImport(QString path, QString title, std::shared_ptr<APIClient> client)
{
    std::optional<Imported> imported;
    // The exception is kept and dealt with after the try block, so only importNotebook is covered
    // by it: an error thrown by openImported would not be reported as a failed import.
    std::exception_ptr failure;
    try {
        imported = co_await importNotebook(std::move(path), std::move(title), *client);
    } catch (...) {
        failure = std::current_exception();
    }
    if (imported)
        openImported(*imported);
    else
        showFailure(QStringLiteral("This notebook couldn't be imported."), importFailureSentence(failure));
}

// Runs the export and shows the alert of its failure.
void detachExport(std::function<QCoro::Task<void>()> work, QString failureMessage)
{
    detach(
        [work = std::move(work), failureMessage = std::move(failureMessage)]() -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                // The id, destination and client that the transfer works with are captured inside
                // work, so work has to stay alive until this await finishes.
                co_await work();
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                showFailure(failureMessage, failureDescription(failure));
        },
        QStringLiteral("NotebookFiles"));
}

} // namespace

void chooseImport()
{
    std::shared_ptr<APIClient> client = signedInClient();
    if (!client)
        return;
    // Asked for before the panel runs, because runPanel takes whichever window is active at that
    // moment as the panel's parent.
    AppModel::shared().showMainWindow();
    const std::optional<QString> path = runPanel(
        QFileDialog::AcceptOpen,
        QStringLiteral("Choose a Jupyter notebook (.ipynb). Its cells and outputs become a new notebook."), jupyterFilter);
    if (!path)
        return;
    // Only the last part of the path counts: for "/data/Trends.ipynb", importTitle is given
    // "Trends.ipynb".
    const QString title = importTitle(QFileInfo(*path).fileName());
    detach([path = *path, title, client]() { return runImport(path, title, client); }, QStringLiteral("NotebookFiles"));
}

void exportNotebook(const QString& notebookId, const QString& title)
{
    std::shared_ptr<APIClient> client = signedInClient();
    if (!client)
        return;
    const std::optional<QString> destination =
        runPanel(QFileDialog::AcceptSave, QStringLiteral("Export the notebook with its latest outputs as a Jupyter notebook."),
                 jupyterFilter, safeFileName(title) + QStringLiteral(".ipynb"));
    if (!destination)
        return;
    // Three arguments, the last being the client, select the overload that does the transfer
    // rather than this function, which takes two.
    detachExport([notebookId, destination = *destination,
                  client]() { return NotebookFiles::exportNotebook(notebookId, destination, *client); },
                 QStringLiteral("The notebook couldn't be exported."));
}

void exportResult(const QString& notebookId, const NotebookResultRow& row, const QString& format)
{
    std::shared_ptr<APIClient> client = signedInClient();
    if (!client)
        return;
    // Every format other than "csv" gets the Parquet filter, but the format string itself is
    // passed on unchanged.
    const QString filter = format == QLatin1String("csv") ? QStringLiteral("CSV (*.csv)")
                                                          : QStringLiteral("Parquet (*.parquet)");
    const std::optional<QString> destination = runPanel(QFileDialog::AcceptSave, resultExportMessage(row, format, QLocale()),
                                                        filter, resultFileName(row, format));
    if (!destination)
        return;
    // The row is copied into the closure, since the caller's reference need not last as long as
    // the transfer.
    detachExport([notebookId, row, format, destination = *destination,
                  client]() { return NotebookFiles::exportResult(notebookId, row, format, destination, *client); },
                 row.ref + QStringLiteral(" couldn't be exported."));
}

} // namespace keldra::NotebookFiles
