/*
 * Uploads one file for chat in two steps: the client's request builder makes the multipart
 * request, then the transport sends it together with an Endpoint that describes the same call. The
 * two must agree on path, body and content type.
 */
#include "api/catalog/FileUploadEndpoints.h"

#include "core/JsonCoder.h"

#include <QUuid>

namespace keldra {

QCoro::Task<FileUploadResponse> FileUploadEndpoints::uploadForChat(QString userId, QByteArray data, QString filename,
                                                                   QString mimeType, QObject* owner) const
{
    const QString path = QStringLiteral("/api/private/files/upload");
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("transcriptId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("purpose"), QStringLiteral("chat")},
        {QStringLiteral("indexInRag"), QStringLiteral("false")},
    };
    auto building = client_.requestBuilder().buildMultipart(path, std::move(fields), QStringLiteral("file"),
                                                            std::move(data), filename, mimeType, true);
    URLRequest request = co_await std::move(building);
    request.timeout = extractionTimeout;

    // The endpoint carries the built form as it is, so a resend after a renewed token sends the same parts.
    Endpoint endpoint;
    endpoint.method = HTTPMethod::post;
    endpoint.path = path;
    // Taken before the request is moved into send(), as is the content type below, whose boundary
    // must match this body.
    endpoint.rawBody = request.body;
    if (const auto contentType = request.value("Content-Type"))
        endpoint.headers.emplace(QStringLiteral("Content-Type"), QString::fromLatin1(*contentType));
    endpoint.retryPolicy = RetryPolicy::none();
    if (owner) {
        // A QPointer turns null when its object is destroyed, so neither copy can dangle.
        endpoint.owner = QPointer<QObject>(owner);
        request.owner = QPointer<QObject>(owner);
    }
    // This shared pointer keeps the transport alive while the coroutine is suspended in the send.
    const std::shared_ptr<APITransport> transport = client_.sharedTransport();
    auto sending = transport->send<FileUploadResponse>(std::move(request), std::move(endpoint));
    co_return co_await std::move(sending);
}

} // namespace keldra
