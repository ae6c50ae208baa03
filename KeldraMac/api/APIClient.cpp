#include "APIClient.h"

#include "core/JsonCoder.h"
#include "platform/URLError.h"

namespace keldra {

APIClient::APIClient(std::shared_ptr<APITransport> transport, std::shared_ptr<RequestBuilder> requestBuilder)
    : transport_(std::move(transport)), requestBuilder_(std::move(requestBuilder))
{
}

APIClient APIClient::ownedBy(QObject* owner) const
{
    APIClient owned = *this;
    owned.owner_ = QPointer<QObject>(owner);
    return owned;
}

Endpoint APIClient::makeEndpoint(HTTPMethod method, QString path, std::optional<AnyEncodable> body,
                                 Headers headers) const
{
    Endpoint endpoint;
    endpoint.method = method;
    endpoint.path = std::move(path);
    endpoint.headers = std::move(headers);
    endpoint.body = std::move(body);
    endpoint.requiresAuth = true;
    endpoint.retryPolicy = method == HTTPMethod::get ? RetryPolicy::once() : RetryPolicy::none();
    endpoint.owner = owner_;
    return endpoint;
}

QCoro::Task<void> APIClient::delete_(QString path) const
{
    co_await delete_<EmptyResponse>(std::move(path));
}

QCoro::Task<void> APIClient::deleteUnread(QString path) const
{
    const std::shared_ptr<APITransport> transport = sharedTransport();
    auto sending = transport->sendEndpoint(makeEndpoint(HTTPMethod::delete_, std::move(path), std::nullopt, {}),
                                           QStringLiteral("EmptyResponse"), nullptr);
    co_await std::move(sending);
}

QCoro::Task<ConditionalReply> APIClient::getConditional(QString path, std::optional<QString> etag) const
{
    const std::shared_ptr<APITransport> transport = sharedTransport();
    auto reading = transport->sendConditional(makeEndpoint(HTTPMethod::get, std::move(path), std::nullopt, {}), std::move(etag));
    co_return co_await std::move(reading);
}

QString APIClient::pathSegment(const QString& identifier)
{
    if (identifier.isEmpty() || identifier == QLatin1String(".") || identifier == QLatin1String(".."))
        throw URLError(URLError::Code::badURL);
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

QString APIClient::queryValue(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString APIClient::strictQueryValue(const QString& text)
{
    QString encoded;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            encoded += QLatin1Char(char(c));
        else
            encoded += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

QString APIClient::letterQueryValue(const QString& text)
{
    QString encoded;
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint)) {
            encoded += character;
            continue;
        }
        for (const char byte : character.toUtf8())
            encoded += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

void from_json(const json::Json&, APIClient::EmptyResponse&) {}

void from_json(const json::Json& j, APIClient::Reply& reply)
{
    reply.body = json::required<QString>(j, "body");
}

} // namespace keldra
