/*
 * Carries notebooks and exported results between the app and the backend, one request per method.
 * Both import calls post to the same path and differ only in their body and reply types. The
 * download and the export build their paths from an encoded notebook id. Nothing is kept between
 * calls.
 */
#include "api/catalog/NotebookTransferEndpoints.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString notebookImportPath = QStringLiteral("/api/private/mobile/notebooks/import");

// Only the id is encoded. The rest is appended as it stands, so it must begin with "/": id "n1"
// with "/ipynb" ends in "notebooks/n1/ipynb".
QString notebookTransferPath(const QString& notebookId, const char* rest)
{
    return QStringLiteral("/api/private/mobile/notebooks/") + APIClient::pathSegment(notebookId)
        + QLatin1String(rest);
}

} // namespace

QCoro::Task<NotebookFiles::UploadPlace> NotebookTransferEndpoints::importPlace(NotebookFiles::UploadRequest request) const
{
    auto sending = client_.post<NotebookFiles::UploadPlace>(notebookImportPath, std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<NotebookFiles::Imported> NotebookTransferEndpoints::importUploaded(NotebookFiles::ImportRequest request) const
{
    auto sending = client_.post<NotebookFiles::Imported>(notebookImportPath, std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<ConditionalReply> NotebookTransferEndpoints::jupyterFile(QString notebookId) const
{
    auto reading = client_.getConditional(notebookTransferPath(notebookId, "/ipynb"), std::nullopt);
    co_return co_await std::move(reading);
}

QCoro::Task<NotebookFiles::ResultExportPlace> NotebookTransferEndpoints::resultExport(
    QString notebookId, NotebookFiles::ResultExportRequest request) const
{
    // The temporary path ends with this statement, before the await.
    auto sending = client_.post<NotebookFiles::ResultExportPlace>(notebookTransferPath(notebookId, "/results/export"),
                                                                   std::move(request));
    co_return co_await std::move(sending);
}

} // namespace keldra
