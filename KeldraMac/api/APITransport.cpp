#include "APITransport.h"

#include "APIError.h"
#include "RequestBuilder.h"
#include "api/TokenProvider.h"
#include "core/Console.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "logging/CrashReporter.h"
#include "platform/URLError.h"

#include <QStringDecoder>

namespace keldra {

namespace {

constexpr qsizetype decodePreviewBytes = 1000;
constexpr qsizetype streamedErrorBodyLimit = 16384;

std::exception_ptr badServerResponse()
{
    return std::make_exception_ptr(URLError(URLError::Code::badServerResponse));
}

bool isAPIError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A refresh or resend that never reached the server: the session may still be good.
bool isNetworkFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const URLError&) {
        return true;
    } catch (const APIError& e) {
        return e.kind() == APIError::Kind::networkError;
    } catch (...) {
        return false;
    }
}

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString methodOf(const URLRequest& request)
{
    return request.method.isEmpty() ? QStringLiteral("?") : QString::fromLatin1(request.method);
}

QString pathOf(const URLRequest& request)
{
    return request.url.isEmpty() ? QStringLiteral("?") : request.url.path();
}

std::optional<QString> pathArgument(const URLRequest& request)
{
    if (request.url.isEmpty())
        return std::nullopt;
    return request.url.path();
}

} // namespace

APITransport::APITransport(std::shared_ptr<RequestBuilder> requestBuilder, std::shared_ptr<TokenProvider> tokenProvider,
                           std::shared_ptr<URLSession> session, const Clock& clock)
    : session_(session ? std::move(session) : sharedSession()), requestBuilder_(std::move(requestBuilder)),
      tokenProvider_(std::move(tokenProvider)), clock_(clock)
{
}

std::shared_ptr<URLSession> APITransport::sharedSession()
{
    static const std::shared_ptr<URLSession> session = std::make_shared<URLSession>();
    return session;
}

double APITransport::secondsSince(std::chrono::steady_clock::time_point start) const
{
    return std::chrono::duration<double>(clock_.monotonicNow() - start).count();
}

QCoro::Task<void> APITransport::sendDecoding(URLRequest request, Endpoint endpoint, bool isRetry,
                                             QString replyTypeName, Decode decode)
{
    const auto start = clock_.monotonicNow();
    DataReply reply;
    std::exception_ptr failure;
    try {
        reply = co_await session_->data(request);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        if (isAPIError(failure))
            std::rethrow_exception(failure);
        logRequest(request, std::nullopt, failure, secondsSince(start));
        recordFailure(request, failure);
        if (!isRetry && endpoint.retryPolicy.allowsRetry() && isTransientNetworkError(failure)) {
            URLRequest rebuilt = co_await requestBuilder_->build(endpoint);
            co_await sendDecoding(std::move(rebuilt), endpoint, true, replyTypeName, decode);
            co_return;
        }
        throw APIError::networkError(failure);
    }

    const int status = reply.response.statusCode;
    if (status == 0)
        throw APIError::networkError(badServerResponse());
    logRequest(request, status, nullptr, secondsSince(start));

    if (status == 401 && !isRetry) {
        bool resent = false;
        try {
            co_await tokenProvider_->refreshAfterUnauthorized();
            URLRequest rebuilt = co_await requestBuilder_->build(endpoint);
            co_await sendDecoding(std::move(rebuilt), endpoint, true, replyTypeName, decode);
            resent = true;
        } catch (...) {
        }
        if (!resent)
            throw APIError::unauthorized();
        co_return;
    }
    if (status == 401) {
        co_await tokenProvider_->signalAuthFailure();
        throw APIError::unauthorized();
    }
    if (status >= 400) {
        recordHTTPFailure(request, reply.response);
        checkStatus(reply.body, reply.response);
    }
    decodeBody(reply.body, replyTypeName, decode);
}

void APITransport::decodeBody(const QByteArray& body, const QString& replyTypeName, const Decode& decode) const
{
    try {
        try {
            decode(json::parse(body));
        } catch (const nlohmann::json::exception&) {
            // nlohmann's texts may quote input; keep only that the shape was wrong.
            throw DecodingError::dataCorrupted({}, QStringLiteral("The value does not have the expected shape."));
        }
    } catch (const DecodingError& error) {
        printLine(lcApi, QtWarningMsg,
                  QStringLiteral("[APITransport] Failed to decode ") + replyTypeName + QStringLiteral(": ")
                  + error.description());
        printLine(lcApi, QtWarningMsg, QStringLiteral("[APITransport] JSON preview: ")
                  + utf8Text(body.left(decodePreviewBytes)).value_or(QStringLiteral("<non-utf8>")));
        throw APIError::decodingError(std::current_exception());
    }
}

void APITransport::checkStatus(const QByteArray& body, const HTTPResponse& response)
{
    const int status = response.statusCode;
    if (status < 400)
        return;
    if (status == 401)
        throw APIError::unauthorized();
    auto payload = ServerErrorPayload::decode(body);
    if (payload && payload->message)
        throw APIError::serverError(status, payload->message, payload);
    throw APIError::serverError(status, utf8Text(body), payload);
}

QCoro::Task<ConditionalReply> APITransport::sendConditional(Endpoint endpoint, std::optional<QString> etag)
{
    URLRequest request = co_await requestBuilder_->build(endpoint);
    if (etag)
        request.setValue("If-None-Match", etag->toUtf8());
    DataReply reply = co_await session_->data(std::move(request));
    const int status = reply.response.statusCode;
    if (status == 0)
        throw APIError::networkError(badServerResponse());
    if (status != 401)
        co_return ConditionalReply{status == 304 ? std::nullopt : std::optional(reply.body), status};
    co_return co_await resendConditionalAfterUnauthorized(endpoint, etag);
}

QCoro::Task<ConditionalReply> APITransport::resendConditionalAfterUnauthorized(const Endpoint& endpoint,
                                                                               const std::optional<QString>& etag)
{
    // A refresh or resend that could not reach the network says nothing about the session:
    // pass it on without signing the user out.
    std::exception_ptr failure;
    try {
        co_await tokenProvider_->refreshAfterUnauthorized();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isAPIError(failure))
            std::rethrow_exception(failure);
        if (isNetworkFailure(failure))
            throw APIError::unauthorized();
        co_await tokenProvider_->signalAuthFailure();
        throw APIError::unauthorized();
    }

    std::optional<URLRequest> request;
    try {
        request = co_await requestBuilder_->build(endpoint);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isAPIError(failure))
            std::rethrow_exception(failure);
        co_await tokenProvider_->signalAuthFailure();
        throw APIError::unauthorized();
    }
    if (etag)
        request->setValue("If-None-Match", etag->toUtf8());

    DataReply reply = co_await session_->data(std::move(*request));
    const int status = reply.response.statusCode;
    if (status == 0)
        throw APIError::networkError(badServerResponse());
    if (status == 401) {
        co_await tokenProvider_->signalAuthFailure();
        throw APIError::unauthorized();
    }
    co_return ConditionalReply{status == 304 ? std::nullopt : std::optional(reply.body), status};
}

QCoro::Task<StreamReply> APITransport::openStream(const Endpoint& endpoint)
{
    URLRequest request = co_await requestBuilder_->build(endpoint);
    std::optional<StreamReply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await session_->bytes(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isAPIError(failure))
            std::rethrow_exception(failure);
        throw APIError::networkError(failure);
    }
    if (reply->response.statusCode == 0)
        throw APIError::networkError(badServerResponse());
    co_return std::move(*reply);
}

QCoro::Task<StreamReply> APITransport::sendStreaming(Endpoint endpoint)
{
    StreamReply reply = co_await openStream(endpoint);
    if (reply.response.statusCode == 401) {
        reply.stream.reset();
        bool refreshed = false;
        try {
            co_await tokenProvider_->refreshAfterUnauthorized();
            refreshed = true;
        } catch (...) {
        }
        if (!refreshed)
            throw APIError::unauthorized();
        reply = co_await openStream(endpoint);
        if (reply.response.statusCode == 401) {
            co_await tokenProvider_->signalAuthFailure();
            throw APIError::unauthorized();
        }
    }
    if (reply.response.statusCode >= 400) {
        const QByteArray body = co_await reply.stream->read(streamedErrorBodyLimit);
        checkStatus(body, reply.response);
    }
    co_return reply;
}

bool APITransport::isTransientNetworkError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const URLError& e) {
        switch (e.code()) {
        case URLError::Code::timedOut:
        case URLError::Code::networkConnectionLost:
        case URLError::Code::notConnectedToInternet:
        case URLError::Code::cannotConnectToHost:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

Timestamp APITransport::decodeDate(const QString& text)
{
    return json::decodeDate(text);
}

Timestamp APITransport::decodeDate(const json::Json& value)
{
    return json::JsonCoder<Timestamp>::decode(value);
}

void APITransport::logRequest(const URLRequest& request, std::optional<int> status, const std::exception_ptr& error,
                              double elapsedSeconds) const
{
    if (!Defaults::shared().boolValue(QStringLiteral("keldra_diagnostics_enabled")))
        return;
    const QString milliseconds = QString::number(static_cast<long long>(elapsedSeconds * 1000));
    const QString head = QStringLiteral("[API] ") + methodOf(request) + u' ' + pathOf(request);
    if (error)
        printLine(lcApi, QtInfoMsg,
                  head + QStringLiteral(" FAILED (") + milliseconds + QStringLiteral("ms): ") + describe(error));
    else if (status)
        printLine(lcApi, QtInfoMsg,
                  head + u' ' + QString::number(*status) + QStringLiteral(" (") + milliseconds + QStringLiteral("ms)"));
}

void APITransport::recordFailure(const URLRequest& request, const std::exception_ptr& error) const
{
    CrashReporter::shared().record(QStringLiteral("NETWORK"), methodOf(request) + u' ' + pathOf(request),
                                   pathArgument(request), describe(error));
}

void APITransport::recordHTTPFailure(const URLRequest& request, const HTTPResponse& response) const
{
    CrashReporter::shared().record(QStringLiteral("HTTP"),
                                   methodOf(request) + u' ' + pathOf(request) + QStringLiteral(" -> ")
                                       + QString::number(response.statusCode),
                                   pathArgument(request), std::nullopt);
}

} // namespace keldra
