#pragma once

#include "Endpoint.h"
#include "core/Clock.h"
#include "core/JsonFwd.h"
#include "core/TypeName.h"
#include "platform/URLSession.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class RequestBuilder;
class TokenProvider;

// The raw answer of a conditional read: no body for 304.
struct ConditionalReply {
    std::optional<QByteArray> body;
    int statusCode = 0;
};

// Sends built requests and turns what comes back into a decoded reply or an APIError: one token
// refresh and resend after a 401, one resend after a transient network failure where the endpoint
// allows it, error statuses mapped from the server's payload, a timing line when diagnostics are
// on and a crash-log line for every failed request. Fields never change after construction.
class APITransport {
public:
    APITransport(std::shared_ptr<RequestBuilder> requestBuilder, std::shared_ptr<TokenProvider> tokenProvider,
                 std::shared_ptr<URLSession> session = nullptr, const Clock& clock = Clock::system());

    // Requests of the shared session in flight per server at once; the rest wait their turn.
    static constexpr int connectionsPerHost = 3;

    // One session for the whole program, made on first use on the main thread.
    static std::shared_ptr<URLSession> sharedSession();
    // Streams an endpoint keeps open for as long as it is read (Endpoint::longLived): a session of
    // their own, so that they never hold the shared session's places. A transport given a session
    // sends them through that one.
    static std::shared_ptr<URLSession> longLivedSession();

    // Sends the request built from the endpoint and decodes the reply as T (any type with a
    // JsonCoder; callers include core/JsonCoder.h). isRetry is only set by the transport itself.
    template <class T>
    QCoro::Task<T> send(URLRequest request, Endpoint endpoint, bool isRetry = false)
    {
        std::optional<T> result;
        // Named first: GCC 12 destroys a temporary handed to a coroutine's by-value parameter twice.
        QString replyTypeName = typeName<T>();
        Decode decode = [&result](const json::Json& j) { result.emplace(json::JsonCoder<T>::decode(j)); };
        auto sending = sendDecoding(std::move(request), std::move(endpoint), isRetry, std::move(replyTypeName),
                                    std::move(decode));
        co_await std::move(sending);
        co_return std::move(*result);
    }

    using Decode = std::function<void(const json::Json&)>;
    // Builds the request of the endpoint, sends it as send does and hands the reply's JSON to
    // decode, which throws a DecodingError or a JSON exception for a reply it cannot read. Without
    // a decode the reply's body is not read at all.
    QCoro::Task<void> sendEndpoint(Endpoint endpoint, QString replyTypeName, Decode decode);

    QCoro::Task<ConditionalReply> sendConditional(Endpoint endpoint, std::optional<QString> etag);
    QCoro::Task<StreamReply> sendStreaming(Endpoint endpoint);
    QCoro::Task<StreamReply> openStream(const Endpoint& endpoint);

    // Nothing below 400; otherwise the APIError of the status and the server's error body.
    static void checkStatus(const QByteArray& body, const HTTPResponse& response);
    // A timed-out request, a lost connection, no connection, a host that cannot be connected to.
    static bool isTransientNetworkError(const std::exception_ptr& error);
    // Internet date-time with fractional seconds, then without; throws DecodingError otherwise.
    static Timestamp decodeDate(const QString& text);
    static Timestamp decodeDate(const json::Json& value);

    void logRequest(const URLRequest& request, std::optional<int> status, const std::exception_ptr& error,
                    double elapsedSeconds) const;
    // Kept for the inspector while diagnostics are on; `reply` is none when no answer came.
    void captureRequest(const URLRequest& request, const DataReply* reply, const std::exception_ptr& error,
                        double elapsedSeconds) const;
    void recordFailure(const URLRequest& request, const std::exception_ptr& error) const;
    void recordHTTPFailure(const URLRequest& request, const HTTPResponse& response) const;

    RequestBuilder& requestBuilder() const { return *requestBuilder_; }
    const std::shared_ptr<RequestBuilder>& sharedRequestBuilder() const { return requestBuilder_; }

private:
    // One sent request and its answer; isRetry once it has been sent a second time.
    struct Attempt {
        URLRequest request;
        DataReply reply;
        bool isRetry = false;
    };

    QCoro::Task<void> sendDecoding(URLRequest request, Endpoint endpoint, bool isRetry, QString replyTypeName,
                                   Decode decode);
    QCoro::Task<Attempt> sendOnce(URLRequest request, const Endpoint& endpoint, bool isRetry);
    QCoro::Task<void> resendDecodingAfterUnauthorized(const Endpoint& endpoint, const QString& replyTypeName,
                                                      const Decode& decode);
    void finishDecoding(const Attempt& attempt, const Endpoint& endpoint, const QString& replyTypeName,
                        const Decode& decode) const;
    QCoro::Task<ConditionalReply> resendConditionalAfterUnauthorized(const Endpoint& endpoint,
                                                                     const std::optional<QString>& etag);
    QCoro::Task<DataReply> sendConditionalOnce(const Endpoint& endpoint, const std::optional<QString>& etag);
    QCoro::Task<StreamReply> reopenStreamAfterUnauthorized(const Endpoint& endpoint);
    void decodeBody(const QByteArray& body, bool withholdPreview, const QString& replyTypeName,
                    const Decode& decode) const;
    double secondsSince(std::chrono::steady_clock::time_point start) const;

    std::shared_ptr<URLSession> session_;
    std::shared_ptr<URLSession> longLivedSession_;
    std::shared_ptr<RequestBuilder> requestBuilder_;
    std::shared_ptr<TokenProvider> tokenProvider_;
    const Clock& clock_;
};

} // namespace keldra
