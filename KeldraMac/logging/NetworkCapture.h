#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <optional>

namespace keldra {

// One request the program made, as the inspector shows it.
struct CapturedRequest {
    enum class State { pending, success, failure };
    using Headers = std::map<QString, QString>;

    quint64 id = 0;
    QDateTime created;
    QString timeText; // "HH:mm:ss.SSS"
    std::optional<QString> url;
    std::optional<QString> host;
    std::optional<QString> path;
    std::optional<QString> method;
    int statusCode = 0;
    State state = State::pending;
    double duration = 0;
    std::optional<QString> errorDescription;
    std::optional<Headers> requestHeaders;
    std::optional<Headers> responseHeaders;
    std::optional<QByteArray> requestBody;
    std::optional<QByteArray> responseBody;
};

// The requests captured while diagnostics are on, newest first, at most 2,000, in memory only.
// Nothing that signs a request in is kept: credentials and cookies are dropped from the headers,
// signed queries and token-shaped values are masked, and the bodies of sign-in exchanges are not
// kept at all. Main thread only.
class NetworkCapture : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t maxKept = 2000;

    static NetworkCapture& shared();
    using QObject::QObject;

    const std::deque<CapturedRequest>& requests() const { return requests_; }
    // Masks the request as above, numbers it and puts it first.
    void record(CapturedRequest request);
    void removeAll();

    static CapturedRequest sanitized(CapturedRequest request);

signals:
    void changed();

private:
    std::deque<CapturedRequest> requests_;
    quint64 nextId_ = 1;
};

} // namespace keldra
