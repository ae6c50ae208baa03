#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace keldra {

using HTTPHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as handed to URLSession: everything QNetworkRequest lacks (method, body, timeout)
// in one value. Header names compare case-insensitively; setting one replaces it.
struct URLRequest {
    QUrl url;
    QByteArray method = "GET";
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    HTTPHeaders headers;
    QByteArray body;
    // When set, the transfer is aborted as cancelled once this object is gone.
    std::optional<QPointer<QObject>> owner;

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
