#include "api/catalog/MemoryEndpoints.h"

#include "api/APIClient.h"
#include "api/models/MemoryAudioUploadResponse.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "platform/URLSession.h"

#include <QFile>
#include <QFileInfo>

namespace keldra {

namespace {

constexpr std::chrono::seconds storageUploadTimeout{300};

// Uploads to storage addresses go through a session of their own, never the transport's: they carry
// none of the API's headers and must not take its connections.
URLSession& storageSession()
{
    static URLSession session;
    return session;
}

// The file's size when the file system reports it.
std::optional<qint64> fileSize(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    return info.size();
}

// Only http and https addresses are sent to: a file address would make the upload write a local file.
QUrl storageAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw URLError(URLError::Code::badURL);
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        throw URLError(URLError::Code::unsupportedURL);
    if (url.host().isEmpty())
        throw URLError(URLError::Code::badURL);
    return url;
}

// A content type with control characters would split the request's head.
QByteArray contentTypeHeader(const QString& contentType)
{
    for (const QChar c : contentType) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw URLError(URLError::Code::badServerResponse);
    }
    return contentType.toUtf8();
}

// PUTs the file's bytes, read from disk as they are sent. Only a 2xx answer means the bytes were
// stored: a 3xx that was not followed, an error status or an answer that is not HTTP is a bad
// server response.
QCoro::Task<void> putFile(const QUrl& address, const QString& path, const QByteArray& contentType)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw URLError(URLError::Code::unknown);
    URLRequest request{.url = address, .method = "PUT", .timeout = storageUploadTimeout};
    request.setValue("Content-Type", contentType);
    // The transfer reads the file until it finishes.
    request.bodyDevice = std::move(file);
    const DataReply reply = co_await storageSession().data(std::move(request));
    const int status = reply.response.statusCode;
    if (status < 200 || status > 299)
        throw URLError(URLError::Code::badServerResponse);
}

} // namespace

QCoro::Task<void> MemoryEndpoints::uploadMemoryAudio(QString id, QUrl file, MemoryAudioKind kind) const
{
    const QString path = file.toLocalFile();
    QString announcePath =
        QStringLiteral("/api/private/mobile/memories/") + APIClient::pathSegment(id) + QStringLiteral("/audio");
    MemoryAudioUploadRequest body{file.fileName(), fileSize(path), kind};
    const auto announced = co_await client_.post<MemoryAudioUploadResponse>(std::move(announcePath), std::move(body));

    const QUrl address = storageAddress(announced.uploadUrl);
    co_await putFile(address, path, contentTypeHeader(announced.contentType));
}

} // namespace keldra
