#pragma once

#include "Endpoint.h"
#include "platform/URLRequest.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <utility>

namespace keldra {

class TokenProvider;
class TokenStore;

// Turns an Endpoint into a ready request: URL below the current base URL, timeout, credentials,
// client headers, the endpoint's own headers and its JSON body. Holds no mutable state.
class RequestBuilder {
public:
    static constexpr std::chrono::seconds requestTimeout{60};

    RequestBuilder(std::shared_ptr<TokenProvider> tokenProvider, std::shared_ptr<TokenStore> tokenStore,
                   std::chrono::milliseconds timeout = requestTimeout);

    // Throws URLError(badURL), the token provider's error, or the body's encoding error.
    QCoro::Task<URLRequest> build(const Endpoint& endpoint) const;

    // The base URL trimmed of "/" at both ends, then the path (given a leading "/"), then the
    // path's own query followed by the query items. Throws URLError(badURL).
    static QUrl url(const QString& path, const QList<QueryItem>& queryItems);

    // "Authorization: Bearer <token>", plus "x-api-token" and "x-api-token-m" when stored.
    QCoro::Task<void> authorize(URLRequest& request) const;
    static void applyClientHeaders(URLRequest& request);

    // A multipart form upload (POST). Field names and the file name are escaped the form-data way
    // (" as %22, CR as %0D, LF as %0A) so a user's file name cannot add part headers.
    QCoro::Task<URLRequest> buildMultipart(QString path, QList<std::pair<QString, QString>> fields,
                                           QString fileField, QByteArray fileData, QString fileName,
                                           QString mimeType, bool requiresAuth) const;

    TokenProvider& tokenProvider() const { return *tokenProvider_; }
    TokenStore& tokenStore() const { return *tokenStore_; }

private:
    URLRequest makeRequest(const QUrl& url, const QByteArray& method) const;

    std::shared_ptr<TokenProvider> tokenProvider_;
    std::shared_ptr<TokenStore> tokenStore_;
    std::chrono::milliseconds timeout_;
};

} // namespace keldra
