/*
 * Takes an endpoint through building, sending, status check and decoding, with separate paths for
 * decoded replies, conditional reads and streams. All three answer a 401 by running
 * UnauthorizedResend with a lambda that builds the request anew and sends it once more, but they
 * differ in which errors of that resend reach the caller. Only the decoded path also resends after
 * a transient network failure, and only it logs, captures and records its requests. Failures are
 * often kept in a local exception pointer and handled after the catch block, because a coroutine
 * cannot co_await inside a handler.
 */
#include "APITransport.h"

#include "APIError.h"
#include "RequestBuilder.h"
#include "UnauthorizedResend.h"
#include "api/TokenProvider.h"
#include "core/Console.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "logging/CrashReporter.h"
#include "logging/NetworkCapture.h"
#include "platform/URLError.h"

#include <QStringDecoder>

namespace keldra {

namespace {

constexpr qsizetype decodePreviewBytes = 1000;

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

// Only a 304 loses its body; an error status such as 404 keeps it for the caller to judge.
ConditionalReply conditionalReplyOf(const DataReply& reply)
{
    const int status = reply.response.statusCode;
    return ConditionalReply{status == 304 ? std::nullopt : std::optional(reply.body), status};
}

// Stateless makes a sequence cut off at the end of the bytes an error too, instead of keeping it
// for a next call.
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

// The path alone, so the log and crash lines built from it carry no query.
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

// A session passed in serves both ordinary requests and long-lived streams; without one, each kind
// gets its own program-wide session. The clock is held by reference and must outlive the
// transport.
APITransport::APITransport(std::shared_ptr<RequestBuilder> requestBuilder, std::shared_ptr<TokenProvider> tokenProvider,
                           std::shared_ptr<URLSession> session, const Clock& clock)
    : session_(session ? session : sharedSession()), longLivedSession_(session ? session : longLivedSession()),
      requestBuilder_(std::move(requestBuilder)),
      tokenProvider_(std::move(tokenProvider)), clock_(clock)
{
}

std::shared_ptr<URLSession> APITransport::sharedSession()
{
    static const std::shared_ptr<URLSession> session = std::make_shared<URLSession>(connectionsPerHost);
    return session;
}

std::shared_ptr<URLSession> APITransport::longLivedSession()
{
    static const std::shared_ptr<URLSession> session = std::make_shared<URLSession>();
    return session;
}

// Measured on the monotonic clock, so a change of the system time does not distort a duration.
double APITransport::secondsSince(std::chrono::steady_clock::time_point start) const
{
    return std::chrono::duration<double>(clock_.monotonicNow() - start).count();
}

// The endpoint travels along with the request built from it, because each later resend builds a
// new request from the endpoint.
QCoro::Task<void> APITransport::sendEndpoint(Endpoint endpoint, QString replyTypeName, Decode decode)
{
    URLRequest request = co_await requestBuilder_->build(endpoint);
    co_await sendDecoding(std::move(request), std::move(endpoint), false, std::move(replyTypeName), std::move(decode));
}

QCoro::Task<void> APITransport::sendDecoding(URLRequest request, Endpoint endpoint, bool isRetry,
                                             QString replyTypeName, Decode decode)
{
    // The endpoint is passed by reference; it lives in this coroutine's frame, which stays until
    // the awaited call is done.
    const Attempt attempt = co_await sendOnce(std::move(request), endpoint, isRetry);
    const int status = attempt.reply.response.statusCode;
    // Asks the attempt, not the parameter: sendOnce may already have used the one retry on a
    // network failure. If the first send times out and the second answers 401, the branch below
    // ends the session without a refresh.
    if (status == 401 && !attempt.isRetry) {
        co_await resendDecodingAfterUnauthorized(endpoint, replyTypeName, decode);
        co_return;
    }
    if (status == 401) {
        co_await tokenProvider_->signalAuthFailure();
        throw APIError::unauthorized();
    }
    finishDecoding(attempt, endpoint, replyTypeName, decode);
}

// Sends at most twice: the second round runs with isRetry set, which rules out a third. Any HTTP
// status, 401 and 500 included, is returned as an attempt; only a missing answer is an error here.
QCoro::Task<APITransport::Attempt> APITransport::sendOnce(URLRequest request, const Endpoint& endpoint, bool isRetry)
{
    const auto start = clock_.monotonicNow();
    std::optional<DataReply> reply;
    std::exception_ptr failure;
    try {
        // Not moved into the call, since the request is still needed for the log lines and for the
        // returned attempt.
        reply = co_await session_->data(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An error that is already an APIError goes on as it is, without being wrapped, logged or
        // resent.
        if (isAPIError(failure))
            std::rethrow_exception(failure);
        // Each failed send is reported before the retry is decided, so a request that times out
        // twice leaves two records, each with its own duration.
        logRequest(request, std::nullopt, failure, secondsSince(start));
        captureRequest(request, nullptr, failure, secondsSince(start));
        recordFailure(request, failure);
        // The transient test needs the bare failure; wrapped in a network error it would answer
        // false.
        if (isRetry || !endpoint.retryPolicy.allowsRetry() || !isTransientNetworkError(failure))
            throw APIError::networkError(failure);
        URLRequest rebuilt = co_await requestBuilder_->build(endpoint);
        co_return co_await sendOnce(std::move(rebuilt), endpoint, true);
    }
    const int status = reply->response.statusCode;
    // Status 0 means no usable HTTP answer came. It becomes a network error, but is not resent
    // even where the endpoint allows a retry.
    if (status == 0)
        throw APIError::networkError(badServerResponse());
    logRequest(request, status, nullptr, secondsSince(start));
    captureRequest(request, &*reply, nullptr, secondsSince(start));
    co_return Attempt{std::move(request), std::move(*reply), isRetry};
}

// Whatever goes wrong after the 401 (the refresh, the rebuild, the resend or its reply) ends in
// unauthorized; the failed step's own error is dropped.
QCoro::Task<void> APITransport::resendDecodingAfterUnauthorized(const Endpoint& endpoint, const QString& replyTypeName,
                                                                const Decode& decode)
{
    // The resend callback hands back only a status, so the full attempt is kept out here for
    // decoding afterwards.
    std::optional<Attempt> resent;
    // The lambda is itself a coroutine and its captures live in the lambda object, so this named
    // local must stay alive until run has finished.
    const UnauthorizedResend::Resend resend = [this, &endpoint, &resent]() -> QCoro::Task<int> {
        URLRequest request = co_await requestBuilder_->build(endpoint);
        // Sent as a retry, so a network failure here is not followed by yet another send.
        resent = co_await sendOnce(std::move(request), endpoint, true);
        co_return resent->reply.response.statusCode;
    };
    bool decoded = false;
    try {
        const UnauthorizedResend result = co_await UnauthorizedResend::run(*tokenProvider_, resend);
        if (result.outcome == UnauthorizedResend::Outcome::resent) {
            // Decoding stays inside the try: a resend answered with 500 is recorded as an HTTP
            // failure, yet the caller gets unauthorized, not the server error.
            finishDecoding(*resent, endpoint, replyTypeName, decode);
            decoded = true;
        }
    } catch (...) {
    }
    if (!decoded)
        throw APIError::unauthorized();
}

void APITransport::finishDecoding(const Attempt& attempt, const Endpoint& endpoint, const QString& replyTypeName,
                                  const Decode& decode) const
{
    if (attempt.reply.response.statusCode >= 400) {
        // Recorded first, because checkStatus throws for every status from 400 up. Decoding is
        // therefore reached only below 400.
        recordHTTPFailure(attempt.request, attempt.reply.response);
        checkStatus(attempt.reply.body, attempt.reply.response);
    }
    decodeBody(attempt.reply.body, endpoint.withholdsReplyPreview, replyTypeName, decode);
}

void APITransport::decodeBody(const QByteArray& body, bool withholdPreview, const QString& replyTypeName,
                              const Decode& decode) const
{
    // Without a decode the body is not even parsed, so an empty reply, which is no valid JSON,
    // still counts as success.
    if (!decode)
        return;
    // Two nested tries are needed: the inner handler turns a JSON library exception into a
    // DecodingError, and a handler of the same try could not catch what its neighbour throws.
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
                  + error.descriptionWithInput());
        // Replies marked by their endpoint show only their size in this preview; the others show
        // at most their first 1000 bytes.
        const QString preview = withholdPreview
            ? QStringLiteral("(withheld, %1 bytes)").arg(body.size())
            : utf8Text(body.left(decodePreviewBytes)).value_or(QStringLiteral("<non-utf8>"));
        printLine(lcApi, QtWarningMsg, QStringLiteral("[APITransport] JSON preview: ") + preview);
        throw APIError::decodingError(std::current_exception());
    }
}

void APITransport::checkStatus(const QByteArray& body, const HTTPResponse& response)
{
    const int status = response.statusCode;
    if (status < 400)
        return;
    // Decided before the body is read, so whatever the server wrote with a 401 is not kept.
    if (status == 401)
        throw APIError::unauthorized();
    auto payload = ServerErrorPayload::decode(body);
    // The server's message is preferred. Without one the whole body becomes the message, or none
    // if it is not UTF-8, and the payload still goes along: a 409 with
    // {"code":"TRANSCRIPT_EDITED"} has its raw JSON as message, and isTranscriptEdited still finds
    // the code.
    if (payload && payload->message)
        throw APIError::serverError(status, payload->message, payload);
    throw APIError::serverError(status, utf8Text(body), payload);
}

QCoro::Task<ConditionalReply> APITransport::sendConditional(Endpoint endpoint, std::optional<QString> etag)
{
    // Goes to the session directly rather than through sendOnce, so there is no resend after a
    // network failure and a URLError reaches the caller unwrapped.
    const DataReply reply = co_await sendConditionalOnce(endpoint, etag);
    if (reply.response.statusCode != 401)
        co_return conditionalReplyOf(reply);
    co_return co_await resendConditionalAfterUnauthorized(endpoint, etag);
}

// Builds the request and sends it; the errors of both pass unchanged.
QCoro::Task<DataReply> APITransport::sendConditionalOnce(const Endpoint& endpoint, const std::optional<QString>& etag)
{
    URLRequest request = co_await requestBuilder_->build(endpoint);
    // Added after building, as the builder is not given the tag. Since the resend comes through
    // here too, it carries the same tag.
    if (etag)
        request.setValue("If-None-Match", etag->toUtf8());
    DataReply reply = co_await session_->data(std::move(request));
    if (reply.response.statusCode == 0)
        throw APIError::networkError(badServerResponse());
    co_return reply;
}

// An APIError of the refresh, the rebuild or the resend passes unchanged; any other failure of
// them, a network failure among them, ends the session.
QCoro::Task<ConditionalReply> APITransport::resendConditionalAfterUnauthorized(const Endpoint& endpoint,
                                                                               const std::optional<QString>& etag)
{
    std::optional<DataReply> resent;
    const UnauthorizedResend::Resend resend = [this, &endpoint, &etag, &resent]() -> QCoro::Task<int> {
        resent = co_await sendConditionalOnce(endpoint, etag);
        co_return resent->response.statusCode;
    };
    std::optional<UnauthorizedResend> result;
    std::exception_ptr failure;
    try {
        result = co_await UnauthorizedResend::run(*tokenProvider_, resend);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed refresh can come back as an outcome instead of an exception; from here on both are
    // treated alike.
    if (result && result->outcome == UnauthorizedResend::Outcome::refreshFailed)
        failure = result->refreshError;
    // The type decides what the caller sees. A resend answered with status 0 is already an
    // APIError and passes on, while a connection lost in the resend is a bare URLError, so the
    // session is signalled as ended and unauthorized is thrown.
    if (failure && isAPIError(failure))
        std::rethrow_exception(failure);
    if (result && result->outcome == UnauthorizedResend::Outcome::resent)
        co_return conditionalReplyOf(*resent);
    // A second 401 was signalled by the resend itself.
    if (failure)
        co_await tokenProvider_->signalAuthFailure();
    throw APIError::unauthorized();
}

// Returns once the reply is there, with its status unjudged: 401 and 500 come back like 200.
// Errors of building the request pass unchanged, because that step lies outside the try.
QCoro::Task<StreamReply> APITransport::openStream(const Endpoint& endpoint)
{
    URLRequest request = co_await requestBuilder_->build(endpoint);
    std::optional<StreamReply> reply;
    std::exception_ptr failure;
    try {
        // Long-lived streams go through their own session, so they do not use up the three places
        // per server of the shared one.
        URLSession& session = endpoint.longLived ? *longLivedSession_ : *session_;
        reply = co_await session.bytes(std::move(request));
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
        // Lets go of the refused reply's stream before the refresh starts, instead of holding it
        // until the new reply is assigned.
        reply.stream.reset();
        reply = co_await reopenStreamAfterUnauthorized(endpoint);
    }
    if (reply.response.statusCode >= 400) {
        // The body of a stream is still unread at this point, so the error text is fetched here,
        // up to the limit. checkStatus then throws, and only replies below 400 are returned.
        const QByteArray body = co_await reply.stream->read(URLSession::errorBodyLimit);
        checkStatus(body, reply.response);
    }
    co_return reply;
}

// A failed refresh or a second 401 ends in unauthorized; the errors of reopening pass unchanged.
QCoro::Task<StreamReply> APITransport::reopenStreamAfterUnauthorized(const Endpoint& endpoint)
{
    std::optional<StreamReply> reopened;
    const UnauthorizedResend::Resend resend = [this, &endpoint, &reopened]() -> QCoro::Task<int> {
        reopened = co_await openStream(endpoint);
        co_return reopened->response.statusCode;
    };
    const UnauthorizedResend result = co_await UnauthorizedResend::run(*tokenProvider_, resend);
    if (result.outcome != UnauthorizedResend::Outcome::resent)
        throw APIError::unauthorized();
    co_return std::move(*reopened);
}

// Looks only at a bare URLError. A cancelled transfer falls under the default, so a request that
// was called off is not sent again.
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
    // The fraction is cut off, not rounded: 0.0129 seconds is logged as 12ms.
    const QString milliseconds = QString::number(static_cast<long long>(elapsedSeconds * 1000));
    const QString head = QStringLiteral("[API] ") + methodOf(request) + u' ' + pathOf(request);
    if (error)
        printLine(lcApi, QtInfoMsg,
                  head + QStringLiteral(" FAILED (") + milliseconds + QStringLiteral("ms): ") + describe(error));
    else if (status)
        printLine(lcApi, QtInfoMsg,
                  head + u' ' + QString::number(*status) + QStringLiteral(" (") + milliseconds + QStringLiteral("ms)"));
}

namespace {

CapturedRequest::Headers capturedHeaders(const HTTPHeaders& headers)
{
    CapturedRequest::Headers map;
    // If a header name occurs more than once, the last value replaces the earlier ones.
    for (const auto& [name, value] : headers)
        map[QString::fromLatin1(name)] = QString::fromUtf8(value);
    return map;
}

} // namespace

// Exactly one of reply and error is expected: a null reply marks the request as failed and takes
// its description from the error.
void APITransport::captureRequest(const URLRequest& request, const DataReply* reply, const std::exception_ptr& error,
                                  double elapsedSeconds) const
{
    if (!Defaults::shared().boolValue(QStringLiteral("keldra_diagnostics_enabled")))
        return;
    CapturedRequest captured;
    // The moment of recording, after the answer or failure; the request began about one duration
    // earlier.
    captured.created = QDateTime::currentDateTime();
    // The full address with its query, unlike the log lines, which show only the path.
    captured.url = request.url.toString();
    captured.host = request.url.host();
    captured.path = request.url.path();
    captured.method = QString::fromLatin1(request.method);
    captured.duration = elapsedSeconds;
    captured.requestHeaders = capturedHeaders(request.headers);
    if (!request.body.isEmpty())
        captured.requestBody = request.body;
    if (reply) {
        captured.statusCode = reply->response.statusCode;
        // Everything below 400 counts as success, so a 304 does too.
        captured.state = reply->response.statusCode < 400 ? CapturedRequest::State::success : CapturedRequest::State::failure;
        captured.responseHeaders = capturedHeaders(reply->response.headers);
        captured.responseBody = reply->body;
    } else {
        captured.state = CapturedRequest::State::failure;
        captured.errorDescription = describe(error);
    }
    NetworkCapture::shared().record(std::move(captured));
}

// Does not depend on the diagnostics setting, unlike the log line and the capture.
void APITransport::recordFailure(const URLRequest& request, const std::exception_ptr& error) const
{
    CrashReporter::shared().record(QStringLiteral("NETWORK"), methodOf(request) + u' ' + pathOf(request),
                                   pathArgument(request), describe(error));
}

void APITransport::recordHTTPFailure(const URLRequest& request, const HTTPResponse& response) const
{
    // The status is part of the summary, as in "GET /items -> 503", and the server's error body is
    // not recorded.
    CrashReporter::shared().record(QStringLiteral("HTTP"),
                                   methodOf(request) + u' ' + pathOf(request) + QStringLiteral(" -> ")
                                       + QString::number(response.statusCode),
                                   pathArgument(request), std::nullopt);
}

} // namespace keldra
