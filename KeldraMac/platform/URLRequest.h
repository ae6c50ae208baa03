#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace keldra {

using HTTPHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as handed to URLSession: address, method, headers, body and timeout in one value. Header names compare case-insensitively; setting one replaces it.
struct URLRequest {
    QUrl url;
    QByteArray method = "GET";
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    HTTPHeaders headers;
    QByteArray body;
    // When set, the transfer is aborted as cancelled once this object is gone.
    std::optional<QPointer<QObject>> owner;
    // Sent as the body, read as the request goes out, instead of `body`; the transfer keeps it.
    std::shared_ptr<QIODevice> bodyDevice;
    // Followed only where no less safe than the request; otherwise the 3xx is the answer.
    bool followRedirects = true;
    // Told as the body goes out.
    std::function<void(qint64 sent, qint64 total)> uploaded;

    void setValue(const QByteArray& name, const QByteArray& value);
    std::optional<QByteArray> value(const QByteArray& name) const;
};

// The head of an HTTP reply.
struct HTTPResponse {
    int statusCode = 0;
    QUrl url;
    HTTPHeaders headers;

    std::optional<QByteArray> value(const QByteArray& name) const;
};

} // namespace keldra
