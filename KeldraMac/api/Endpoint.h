#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace keldra {

enum class HTTPMethod { get, post, put, patch, delete_ };

namespace http_method {
QByteArray rawValue(HTTPMethod method);
// Only the exact upper-case method names.
std::optional<HTTPMethod> fromRawValue(const QString& rawValue);
} // namespace http_method

// Whether a request may be sent again after a transient network failure. At most one retry
// ever happens; custom only chooses between none (maxRetries <= 0) and one.
class RetryPolicy {
public:
    static RetryPolicy none() { return RetryPolicy(Kind::none, 0); }
    static RetryPolicy once() { return RetryPolicy(Kind::once, 0); }
    static RetryPolicy custom(int maxRetries) { return RetryPolicy(Kind::custom, maxRetries); }

    bool allowsRetry() const { return kind_ == Kind::once || (kind_ == Kind::custom && maxRetries_ > 0); }
    bool operator==(const RetryPolicy&) const = default;

private:
    enum class Kind { none, once, custom };
    RetryPolicy(Kind kind, int maxRetries) : kind_(kind), maxRetries_(kind == Kind::custom ? maxRetries : 0) {}
    Kind kind_;
    int maxRetries_;
};

struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// Any value that can write itself as JSON. The JSON produced is exactly the held value's own.
class AnyEncodable {
public:
    template <class T>
    explicit AnyEncodable(T value)
        : _encode([value = std::move(value)](json::Json& j) { json::JsonCoder<T>::encode(j, value); })
    {
    }

    // The JSON text of the held value; the held value's encoding error passes through.
    QByteArray encoded() const;

    std::function<void(json::Json&)> _encode;
};

// The body of requests that must carry a JSON object with nothing in it: "{}".
struct EmptyBody {};
void to_json(json::Json& j, const EmptyBody&);

// One call of the backend, before it becomes a request.
struct Endpoint {
    HTTPMethod method = HTTPMethod::get;
    QString path;
    QList<QueryItem> queryItems;
    std::map<QString, QString> headers;
    std::optional<AnyEncodable> body;
    // Bytes sent as they are in place of a JSON body (their Content-Type among the headers). Kept
    // here rather than on the built request so that a resend after a 401 carries them again.
    std::optional<QByteArray> rawBody;
    bool requiresAuth = true;
    RetryPolicy retryPolicy = RetryPolicy::once();
    // A reply that carries signed addresses: a failed decode logs its size, never its bytes.
    bool withholdsReplyPreview = false;
    // When set, the request is aborted as cancelled once this object is gone.
    std::optional<QPointer<QObject>> owner;
    // A stream held open for as long as its reader wants (the push channel): sent outside the
    // shared session's per-server cap, which it would otherwise hold a place of for good.
    bool longLived = false;
};

} // namespace keldra
