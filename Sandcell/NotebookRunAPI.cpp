/*
 * Answers requests for download addresses: files throw UnsupportedURL, results have no address.
 */
#include "sandcell/NotebookRunAPI.h"

namespace sandcell {

QCoro::Task<QUrl> NotebookRunAPI::fileDownloadURL(QString, QString)
{
    throw UnsupportedURL();
    // Never reached, but it makes this a coroutine, so the exception surfaces on co_await.
    co_return QUrl();
}

QCoro::Task<std::optional<QUrl>> NotebookRunAPI::resultDownloadURL(QString, QString)
{
    co_return std::nullopt;
}

} // namespace sandcell
