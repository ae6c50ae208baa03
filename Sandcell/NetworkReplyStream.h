#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <QtGlobal>

#include <coroutine>
#include <optional>

class QNetworkReply;

namespace sandcell {

// The body of a network reply as it arrives. Owns the reply; destroying the stream aborts it.
// Failures become VerifiedDownloader::TransferError naming only `fileName`.
class NetworkReplyStream {
public:
    NetworkReplyStream(QNetworkReply* reply, QString fileName);
    ~NetworkReplyStream();
    NetworkReplyStream(const NetworkReplyStream&) = delete;
    NetworkReplyStream& operator=(const NetworkReplyStream&) = delete;

    // Waits for the head; throws when the request got no answer at all.
    QCoro::Task<void> waitForHead();
    // The HTTP status, 0 when the answer was not HTTP.
    int status() const;
    QByteArray header(const QByteArray& name) const;
    // The next bytes of the body; none at its end. Throws when the transfer fails midway.
    QCoro::Task<std::optional<QByteArray>> next();
    // The whole body.
    QCoro::Task<QByteArray> readAll();

private:
    // Resumed straight from the reply's signals: a queued resumption could reach a coroutine that
    // has moved on.
    struct Change {
        NetworkReplyStream* stream;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { stream->waiting_ = waiting; }
        void await_resume() const noexcept {}
    };
    void wake();
    void throwIfFailed() const;
    void throwIfShort() const;
    bool hasHead() const;

    QNetworkReply* reply_;
    QString fileName_;
    std::coroutine_handle<> waiting_;
    qint64 received_ = 0;
};

} // namespace sandcell
