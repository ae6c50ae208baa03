#pragma once

#include "APITransport.h"
#include "RequestBuilder.h"

#include <map>
#include <memory>

namespace keldra {

// The typed client of the backend's private API: the request helpers that every typed call of the
// catalog (api/catalog/, one class per area) sends through. Holds no mutable state; every request is
// built with the transport's builder and sent through the transport.
class APIClient {
public:
    using Headers = std::map<QString, QString>;

    // The reply of calls that return nothing: any well-formed JSON is accepted.
    struct EmptyResponse {};
    // A reply carrying one text.
    struct Reply {
        QString body;
    };

    APIClient(std::shared_ptr<APITransport> transport, std::shared_ptr<RequestBuilder> requestBuilder);

    // The same client, whose requests are aborted as cancelled once the owner is destroyed: work
    // of a released screen or model stops instead of finishing for nobody.
    APIClient ownedBy(QObject* owner) const;

    APITransport& transport() const { return *transport_; }
    // For a request that must hold its transport until answered: its sender may go before.
    std::shared_ptr<APITransport> sharedTransport() const { return transport_; }
    RequestBuilder& requestBuilder() const { return *requestBuilder_; }

    // Request helpers: reads retry once after a transient network failure, changes never.
    // Reply and body types need a JsonCoder (include core/JsonCoder.h where they are used).
    template <class Reply>
    QCoro::Task<Reply> get(QString path, Headers headers = {}) const
    {
        return execute<Reply>(makeEndpoint(HTTPMethod::get, std::move(path), std::nullopt, std::move(headers)));
    }

    template <class Reply, class Body>
    QCoro::Task<Reply> post(QString path, Body body, Headers headers = {}) const
    {
        return execute<Reply>(
            makeEndpoint(HTTPMethod::post, std::move(path), AnyEncodable(std::move(body)), std::move(headers)));
    }

    // POST of bytes as they are (a sound file, ...); the headers name their Content-Type.
    template <class Reply>
    QCoro::Task<Reply> postData(QString path, QByteArray data, Headers headers) const
    {
        Endpoint endpoint = makeEndpoint(HTTPMethod::post, std::move(path), std::nullopt, std::move(headers));
        endpoint.rawBody = std::move(data);
        return execute<Reply>(std::move(endpoint));
    }

    template <class Reply, class Body>
    QCoro::Task<Reply> put(QString path, Body body, Headers headers = {}) const
    {
        return execute<Reply>(
            makeEndpoint(HTTPMethod::put, std::move(path), AnyEncodable(std::move(body)), std::move(headers)));
    }

    // PUT without a body.
    template <class Reply>
    QCoro::Task<Reply> put(QString path) const
    {
        return execute<Reply>(makeEndpoint(HTTPMethod::put, std::move(path), std::nullopt, {}));
    }

    template <class Reply, class Body>
    QCoro::Task<Reply> patch(QString path, Body body, Headers headers = {}) const
    {
        return execute<Reply>(
            makeEndpoint(HTTPMethod::patch, std::move(path), AnyEncodable(std::move(body)), std::move(headers)));
    }

    template <class Reply>
    QCoro::Task<Reply> delete_(QString path) const
    {
        return execute<Reply>(makeEndpoint(HTTPMethod::delete_, std::move(path), std::nullopt, {}));
    }
    // The plain form: the reply is decoded as EmptyResponse and dropped.
    QCoro::Task<void> delete_(QString path) const;
    // For replies whose body is empty: a status below 400 is all that is read.
    QCoro::Task<void> deleteUnread(QString path) const;

    // The raw reply of a read with an entity tag: no body for 304; no status is an error here.
    QCoro::Task<ConditionalReply> getConditional(QString path, std::optional<QString> etag) const;

    // One path segment: percent-encoded so no character ends the segment or starts a query;
    // letters, digits and "-" stay as they are. An empty, "." or ".." segment would change which
    // endpoint is called: it is refused with URLError(badURL).
    static QString pathSegment(const QString& identifier);
    // A query value: everything but unreserved characters (letters, digits, "-", ".", "_", "~")
    // percent-encoded as UTF-8.
    static QString queryValue(const QString& text);
    // Stricter: everything but ASCII letters and digits percent-encoded.
    static QString strictQueryValue(const QString& text);
    // Everything but Unicode letters, marks and numbers percent-encoded as UTF-8. QUrl normalises
    // the unreserved "-", ".", "_" and "~" back to themselves on the wire; both forms are one value.
    static QString letterQueryValue(const QString& text);

private:
    Endpoint makeEndpoint(HTTPMethod method, QString path, std::optional<AnyEncodable> body, Headers headers) const;

    // The one coroutine per reply type: the request is built, sent and decoded by the transport.
    template <class Reply>
    QCoro::Task<Reply> execute(Endpoint endpoint) const
    {
        if constexpr (requires { Reply::carriesSignedAddress; })
            endpoint.withholdsReplyPreview = Reply::carriesSignedAddress;
        std::optional<Reply> result;
        APITransport::Decode decode = [&result](const json::Json& j) { result.emplace(json::JsonCoder<Reply>::decode(j)); };
        QString replyTypeName = typeName<Reply>();
        // Held by the request itself: the screen or model that sent it, and its client, may go
        // before the answer comes.
        const std::shared_ptr<APITransport> transport = sharedTransport();
        auto sending = transport->sendEndpoint(std::move(endpoint), std::move(replyTypeName), std::move(decode));
        co_await std::move(sending);
        co_return std::move(*result);
    }

    std::shared_ptr<APITransport> transport_;
    std::shared_ptr<RequestBuilder> requestBuilder_;
    std::optional<QPointer<QObject>> owner_;
};

void from_json(const json::Json& j, APIClient::EmptyResponse&);
void from_json(const json::Json& j, APIClient::Reply& reply);

} // namespace keldra
