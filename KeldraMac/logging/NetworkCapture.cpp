/*
 * Keeps a bounded list of captured requests for display and strips secrets from each one before it
 * is stored. record() passes the request through sanitized(), numbers it, puts it at the front and
 * then emits changed(), so that listeners see the finished list. The helpers above the class
 * methods decide which headers and bodies are dropped and which are only masked.
 */
#include "logging/NetworkCapture.h"

#include "core/LogRedactor.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QUrl>

namespace keldra {

namespace {

// Names are compared in lower case, and the last two tests match anywhere in the name:
// "X-CSRF-Token" and "x-api-key" are both dropped.
bool isCredentialHeader(const QString& name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String("authorization") || lower == QLatin1String("proxy-authorization")
        || lower == QLatin1String("cookie") || lower == QLatin1String("set-cookie")
        || lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("api-key"));
}

// No headers stay no headers, distinct from an empty map, which is also what remains when each
// header was a credential. Values of the headers kept are still redacted.
std::optional<CapturedRequest::Headers> withoutCredentials(const std::optional<CapturedRequest::Headers>& headers)
{
    if (!headers)
        return std::nullopt;
    CapturedRequest::Headers kept;
    for (const auto& [name, value] : *headers) {
        if (!isCredentialHeader(name))
            kept.emplace(name, log_redactor::redact(value));
    }
    return kept;
}

// Sign-in exchanges carry tokens in both bodies.
bool isSignInExchange(const std::optional<QString>& path)
{
    if (!path)
        return false;
    const QString lower = path->toLower();
    return lower.contains(QLatin1String("oauth")) || lower.contains(QLatin1String("token"))
        || lower.contains(QLatin1String("/auth/"));
}

// Text bodies lose their secrets; other bytes are kept as they are.
std::optional<QByteArray> maskedBody(const std::optional<QByteArray>& body)
{
    if (!body)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(*body);
    if (decoder.hasError())
        return body;
    return log_redactor::redact(text).toUtf8();
}

} // namespace

NetworkCapture& NetworkCapture::shared()
{
    // The application object owns the capture and deletes it, so the first call must come after
    // that object is created.
    static auto* capture = new NetworkCapture(QCoreApplication::instance());
    return *capture;
}

CapturedRequest NetworkCapture::sanitized(CapturedRequest request)
{
    if (request.url)
        request.url = log_redactor::redact(*request.url);
    request.requestHeaders = withoutCredentials(request.requestHeaders);
    request.responseHeaders = withoutCredentials(request.responseHeaders);
    // The path alone decides: "/v1/Token/refresh" loses both bodies, whatever they hold.
    if (isSignInExchange(request.path)) {
        request.requestBody.reset();
        request.responseBody.reset();
    } else {
        request.requestBody = maskedBody(request.requestBody);
        request.responseBody = maskedBody(request.responseBody);
    }
    if (request.errorDescription)
        request.errorDescription = log_redactor::redact(*request.errorDescription);
    return request;
}

void NetworkCapture::record(CapturedRequest request)
{
    request = sanitized(std::move(request));
    // Numbers go on rising after removeAll(), so an id is not used twice.
    request.id = nextId_++;
    request.timeText = request.created.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    requests_.push_front(std::move(request));
    // One request is added at a time, so dropping one is enough: the 2,001st pushes out the
    // oldest.
    if (requests_.size() > maxKept)
        requests_.pop_back();
    emit changed();
}

void NetworkCapture::removeAll()
{
    requests_.clear();
    emit changed();
}

} // namespace keldra
