/*
 * Assembles backend requests in a fixed order: URL, credentials where asked for, client headers,
 * then what is particular to the call, and the body. Both builders share makeRequest, authorize
 * and applyClientHeaders, and differ in how they fill the body. The base URL is read anew for each
 * request, so a change of server applies to the next one built.
 */
#include "RequestBuilder.h"

#include "api/TokenProvider.h"
#include "api/TokenStore.h"
#include "core/ServerEnvironment.h"
#include "platform/URLError.h"

#include <QUuid>

namespace keldra {

namespace {

constexpr char clientID[] = "keldra.mac";
constexpr char clientChannel[] = "release";
constexpr char taskGeneration[] = "1";

QByteArray encodeQueryPart(const QString& text)
{
    // The listed characters stay readable, while "&", "=", "+" and "#" are still encoded because
    // they would change how the query is split or read: "a&b=c" becomes "a%26b%3Dc".
    return QUrl::toPercentEncoding(text, "!$'()*,;:@/?");
}

QByteArray escapeFormDataName(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

} // namespace

RequestBuilder::RequestBuilder(std::shared_ptr<TokenProvider> tokenProvider, std::shared_ptr<TokenStore> tokenStore,
                               std::chrono::milliseconds timeout)
    : tokenProvider_(std::move(tokenProvider)), tokenStore_(std::move(tokenStore)), timeout_(timeout)
{
}

URLRequest RequestBuilder::makeRequest(const QUrl& url, const QByteArray& method) const
{
    URLRequest request;
    request.url = url;
    request.method = method;
    request.timeout = timeout_;
    return request;
}

QCoro::Task<URLRequest> RequestBuilder::build(const Endpoint& endpoint) const
{
    // The URL comes first, so a bad path fails before a token is asked for. The endpoint is held
    // by reference across the wait below, so the caller must keep it alive until the task
    // finishes.
    URLRequest request = makeRequest(url(endpoint.path, endpoint.queryItems), http_method::rawValue(endpoint.method));
    request.owner = endpoint.owner;
    if (endpoint.requiresAuth)
        co_await authorize(request);
    applyClientHeaders(request);
    // Set after the credentials and client headers, so for a name used by both the endpoint has
    // the later word. The JSON content type further down comes later still.
    for (const auto& [name, value] : endpoint.headers)
        request.setValue(name.toUtf8(), value.toUtf8());
    if (endpoint.body) {
        request.body = endpoint.body->encoded();
        request.setValue("Content-Type", "application/json");
    } else if (endpoint.data) {
        request.body = *endpoint.data;
    }
    co_return request;
}

QUrl RequestBuilder::url(const QString& path, const QList<QueryItem>& queryItems)
{
    // Trimming the base and giving the path its slash leaves exactly one "/" at the joint: a base
    // ending in "/v1/" with the path "tasks" gives "/v1/tasks".
    QString base = server_environment::currentBaseURL().toString();
    while (base.startsWith(u'/'))
        base.remove(0, 1);
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString joined = base + (path.startsWith(u'/') ? path : u'/' + path);
    QUrl url(joined, QUrl::StrictMode);
    // QUrl accepts a relative reference as valid, so the scheme is checked as well. An empty base
    // leaves just the path and is refused here.
    if (!url.isValid() || url.scheme().isEmpty())
        throw URLError(URLError::Code::badURL);
    if (!queryItems.isEmpty()) {
        // Starts from the query already in the path: "/a?x=1" with the item y=2 ends as "x=1&y=2".
        // An item without a value adds its bare name, one with an empty value adds "name=".
        QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
        for (const QueryItem& item : queryItems) {
            if (!query.isEmpty())
                query += '&';
            query += encodeQueryPart(item.name);
            if (item.value)
                query += '=' + encodeQueryPart(*item.value);
        }
        url.setQuery(QString::fromUtf8(query), QUrl::StrictMode);
        if (!url.isValid())
            throw URLError(URLError::Code::badURL);
    }
    return url;
}

QCoro::Task<void> RequestBuilder::authorize(URLRequest& request) const
{
    // The token is asked for before the store is read because asking may refresh the set. If the
    // store then has no complete set, the bearer token goes out alone.
    const QString token = co_await tokenProvider_->validAccessToken();
    request.setValue("Authorization", "Bearer " + token.toUtf8());
    if (const auto tokens = co_await tokenStore_->load()) {
        if (tokens->apiToken)
            request.setValue("x-api-token", tokens->apiToken->toUtf8());
        if (tokens->apiTokenM)
            request.setValue("x-api-token-m", tokens->apiTokenM->toUtf8());
    }
}

void RequestBuilder::applyClientHeaders(URLRequest& request)
{
    request.setValue("X-CLIENT-ID", clientID);
    request.setValue("X-CLIENT-VERSION", appShortVersion().toUtf8());
    request.setValue("X-Client-Channel", clientChannel);
    request.setValue("X-Task-Generation", taskGeneration);
    request.setValue("Origin", server_environment::currentBaseURL().toString().toUtf8());
}

QCoro::Task<URLRequest> RequestBuilder::buildMultipart(QString path, QList<std::pair<QString, QString>> fields,
                                                       QString fileField, QByteArray fileData, QString fileName,
                                                       QString mimeType, bool requiresAuth) const
{
    // A fresh UUID for each upload keeps the boundary from turning up in the file's bytes, which
    // are not searched for it.
    const QByteArray boundary = "Boundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
    URLRequest request = makeRequest(url(path, {}), "POST");
    if (requiresAuth)
        co_await authorize(request);
    applyClientHeaders(request);
    request.setValue("Content-Type", "multipart/form-data; boundary=" + boundary);

    constexpr char crlf[] = "\r\n";
    QByteArray body;
    // Each part is a "--" boundary line, its headers, an empty line, then the content and a CRLF.
    // The empty line ends the headers, so content would be read as headers without it.
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + crlf;
        body += "Content-Disposition: form-data; name=\"" + escapeFormDataName(name) + '"' + crlf;
        body += crlf;
        body += value.toUtf8() + crlf;
    }
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"" + escapeFormDataName(fileField) + "\"; filename=\""
        + escapeFormDataName(fileName) + '"' + crlf;
    body += "Content-Type: " + mimeType.toUtf8() + crlf;
    body += crlf;
    body += fileData + crlf;
    // The trailing "--" marks the end of the form; the file part is the last before it.
    body += "--" + boundary + "--" + crlf;
    request.body = std::move(body);
    co_return request;
}

} // namespace keldra
