/*
 * Moves file bytes between disk and storage addresses over one session of its own. Callers pass an
 * address through transferAddress and a content type through isHeaderSafe first, since the
 * transfers do not repeat those checks.
 */
#include "api/StorageTransfer.h"

#include "core/LoopbackHost.h"
#include "platform/FileManager.h"
#include "platform/URLSession.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace keldra::storage_transfer {

namespace {

// Redirects are not followed: the bytes go to the checked address or nowhere.
URLRequest storageRequest(const QUrl& address, std::chrono::seconds idleTimeout)
{
    // The method stays at the request's default, which downloadInto relies on; sendFile sets its
    // own.
    URLRequest request{.url = address, .timeout = idleTimeout};
    request.followRedirects = false;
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
    // Tab (0x09) is refused along with CR and LF; an empty value passes.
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
    URLRequest request = storageRequest(address, idleTimeout);
    request.method = std::move(method);
    request.setValue("Content-Type", contentType);
    // The transfer reads the file until it finishes.
    request.bodyDevice = std::move(file);
    const DataReply reply = co_await session().data(std::move(request));
    co_return reply.response.statusCode;
}

QCoro::Task<int> downloadInto(QUrl address, QSaveFile& file, std::chrono::seconds idleTimeout)
{
    // The caller opens the QSaveFile, keeps it alive during the transfer and commits it after a
    // 200. If this throws, part of the body may already be written, so the file must not be
    // committed.
    const StreamReply reply = co_await session().bytes(storageRequest(address, idleTimeout));
    ByteStream& stream = *reply.stream;
    const int status = reply.response.statusCode;
    if (status != 200)
        co_return status;
    qint64 received = 0;
    // Only a missing value ends the loop; an empty chunk does not.
    while (std::optional<QByteArray> bytes = co_await stream.next()) {
        // A failed write answers -1 and a partial one a smaller count, so one comparison catches
        // both.
        if (file.write(*bytes) != bytes->size())
            throw FileSystemError(FileSystemError::Operation::copy, EIO, file.fileName());
        received += bytes->size();
    }
    // The length can be judged only once the stream has ended, hence the running total.
    stream.throwIfShort(received);
    co_return status;
}

} // namespace keldra::storage_transfer
