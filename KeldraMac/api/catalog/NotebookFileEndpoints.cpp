/*
 * Announces a notebook's data file and later confirms it, with one POST for each step. The bytes
 * themselves are not sent here; the caller stores them between the two calls.
 */
#include "api/catalog/NotebookFileEndpoints.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

QString notebookFilesPath(const QString& notebookId)
{
    return QStringLiteral("/api/private/mobile/notebooks/") + APIClient::pathSegment(notebookId)
        + QStringLiteral("/files");
}

} // namespace

QCoro::Task<NotebookFileStart> NotebookFileEndpoints::startFile(QString notebookId,
                                                                NotebookFileStartRequest request) const
{
    auto sending = client_.post<NotebookFileStart>(notebookFilesPath(notebookId), std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<NotebookFileCompleted> NotebookFileEndpoints::completeFile(QString notebookId, QString fileId) const
{
    // Each id is encoded by itself, so the slashes between them remain separators:
    // ".../notebooks/n1/files/f1/complete" for "n1" and "f1".
    QString path = notebookFilesPath(notebookId) + u'/' + APIClient::pathSegment(fileId) + QStringLiteral("/complete");
    auto sending = client_.post<NotebookFileCompleted>(std::move(path), EmptyBody{});
    co_return co_await std::move(sending);
}

} // namespace keldra
