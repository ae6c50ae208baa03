/*
 * Streams the body of an HTTP GET into a file as it arrives, vetting each redirect before it is
 * followed. The coroutine suspends until the reply finishes, while handlers on the reply do the
 * writing.
 */
#include "TransferDownload.h"

#include "sandcell/NotebookFileCache.h"
#include "sandcell/UnixSockets.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cerrno>

namespace sandcell {

namespace {

constexpr int transferDownloadTimeoutMs = 300000;

} // namespace

QCoro::Task<int> downloadToFile(QNetworkAccessManager* session, QUrl url, QString path, qint64 from)
{
    // Opened before the request is made, so a path that cannot be written costs no network
    // traffic.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UnixSockets::posixError(EIO, EIO);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferDownloadTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // 500 asks for "bytes=500-". The file was emptied, so the rest lands at its start, and a
    // server may ignore the range; the caller has to tell 206 from 200.
    if (from >= 1)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-');
    QNetworkReply* reply = session->get(request);
    bool written = true;
    // The captured locals live in the coroutine frame and outlast the suspension. One failed write
    // keeps `written` false.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { written = written && out.write(reply->readAll()) >= 0; });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (NotebookFileCache::isTransferAddress(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    co_await reply;
    written = written && out.write(reply->readAll()) >= 0;
    out.close();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    if (!written)
        throw UnixSockets::posixError(EIO, EIO);
    if (!status.isValid())
        throw NotebookFileCache::TransferError("The data file could not be downloaded.");
    co_return status.toInt();
}

} // namespace sandcell
