#include "api/StorageTransfer.h"

#include "core/LoopbackHost.h"
#include "platform/FileManager.h"
#include "platform/URLSession.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <algorithm>

namespace keldra::storage_transfer {

namespace {

QNetworkRequest storageRequest(const QUrl& address)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

} // namespace

URLSession& session()
{
    static URLSession shared;
    return shared;
}

std::optional<QUrl> transferAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https"))
        return url;
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()))
        return url;
    return std::nullopt;
}

bool isHeaderSafe(const QString& value)
{
    return std::none_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QCoro::Task<int> putFile(QUrl address, std::unique_ptr<QFile> file, QByteArray contentType,
                         std::chrono::seconds idleTimeout)
{
    return sendFile(std::move(address), "PUT", std::move(file), std::move(contentType), idleTimeout);
}

QCoro::Task<int> sendFile(QUrl address, QByteArray method, std::unique_ptr<QFile> file, QByteArray contentType,
                          std::chrono::seconds idleTimeout)
{
    QNetworkRequest request = storageRequest(address);
    request.setRawHeader("Content-Type", contentType);
    QNetworkReply* reply = method == "PUT" ? session().manager().put(request, file.get())
                                           : session().manager().sendCustomRequest(request, method, file.get());
    // The reply reads the file until it finishes; it owns it from here on.
    file.release()->setParent(reply);
    ByteStream stream(reply, idleTimeout);
    while (co_await stream.next()) {
    }
    co_return stream.response().statusCode;
}

QCoro::Task<int> downloadInto(QUrl address, QSaveFile& file, std::chrono::seconds idleTimeout)
{
    QNetworkReply* reply = session().manager().get(storageRequest(address));
    ByteStream stream(reply, idleTimeout);
    co_await stream.waitForHead();
    stream.throwIfFailed();
    const int status = stream.response().statusCode;
    if (status != 200)
        co_return status;
    qint64 received = 0;
    while (std::optional<QByteArray> bytes = co_await stream.next()) {
        if (file.write(*bytes) != bytes->size())
            throw FileSystemError(FileSystemError::Operation::copy, EIO, file.fileName());
        received += bytes->size();
    }
    stream.throwIfShort(received);
    co_return status;
}

} // namespace keldra::storage_transfer
