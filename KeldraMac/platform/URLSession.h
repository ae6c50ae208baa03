#pragma once

#include "HostAdmission.h"
#include "NetworkEntries.h"
#include "URLRequest.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <limits>
#include <memory>

class QTimer;

namespace keldra {

class ByteStream;

// Whether fewer bytes arrived than the server announced in these headers. Qt now and then finishes
// a reply whose connection closed mid-body without an error; the announced length tells. A
// compressed body is announced at its compressed length, so it is not judged.
bool endedBeforeAnnouncedLength(const HTTPHeaders& headers, qint64 received);

struct DataReply {
    QByteArray body;
    HTTPResponse response;
};

struct StreamReply {
    std::unique_ptr<ByteStream> stream;
    HTTPResponse response;
};

// Our URL loading layer over one client of the network library. Every request has an idle timeout (its
// URLRequest::timeout, restarted whenever bytes move, running from the moment it is handed over);
// failures surface as URLError, HTTP statuses never do. With connectionsPerHost, at most that
// many requests per server are in flight and the rest wait their turn (HostAdmission); a streamed
// reply keeps its place until it ends or is dropped. Lives on the thread that created it.
class URLSession {
public:
    explicit URLSession(int connectionsPerHost = 0);
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // Sends the request and waits for the whole body.
    QCoro::Task<DataReply> data(URLRequest request);
    // Sends the request and returns once the reply's head has arrived; the body is read from the stream.
    // Under an error status the body has arrived too, up to errorBodyLimit bytes.
    QCoro::Task<StreamReply> bytes(URLRequest request);

    static constexpr qint64 errorBodyLimit = 16384;

    // Aborts every transfer in flight, on the next turn of the event loop.
    void abortAll();
    // Made with the first request, so that a session made at start opens no network library.
    NetworkClient& client();

private:
    std::unique_ptr<Transfer> start(const URLRequest& request);
    std::unique_ptr<NetworkClient> client_;
    HostAdmission admission_;
};

// The body of a reply as it arrives. Owns the transfer; destroying the stream aborts it. The
// reply's place among its server's transfers is given back when it finishes or is dropped; the
// time the place took is idle time already.
class ByteStream : public QObject {
public:
    ByteStream(std::unique_ptr<Transfer> transfer, std::chrono::milliseconds idleTimeout,
               const std::optional<QPointer<QObject>>& owner = std::nullopt, HostAdmission::Slot slot = {});
    ~ByteStream() override;

    // The next bytes of the body; no value at its end. Throws URLError when the transfer fails.
    QCoro::Task<std::optional<QByteArray>> next();
    // Reads until the end or until limit bytes have been read; bytes past the limit stay unread.
    QCoro::Task<QByteArray> read(qsizetype limit);

    // Waits until the head of the reply has arrived (or the transfer ended).
    QCoro::Task<void> waitForHead();
    HTTPResponse response() const;
    // Whether the client answered from its cache.
    bool fromCache() const;
    // Waits until the transfer has ended, or more than limit bytes wait to be read; reads nothing.
    QCoro::Task<void> waitForEnd(qint64 limit = std::numeric_limits<qint64>::max());
    // Keeps the request's body until the stream goes, and tells how far it went out.
    void keepWhileRunning(std::shared_ptr<QIODevice> body, std::function<void(qint64, qint64)> uploaded);
    // Throws a lost connection when fewer bytes arrived than the server announced.
    void throwIfShort(qint64 received) const;
    // Throws the URLError of a failed transfer. A reply without an HTTP head passes with status 0.
    void throwIfFailed() const;

private:
    // Suspends until the reply reports progress. Resumed directly from the reply's signals: queued
    // signal awaiters can fire into a coroutine that has moved on.
    struct Change {
        ByteStream* stream;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { stream->waiting_ = waiting; }
        void await_resume() const noexcept {}
    };
    Change change() { return Change{this}; }
    void wake();

    // Before the transfer, which reads the body until it goes.
    std::shared_ptr<QIODevice> body_;
    std::function<void(qint64, qint64)> uploaded_;
    std::unique_ptr<Transfer> transfer_;
    HostAdmission::Slot slot_;
    std::coroutine_handle<> waiting_;
    QTimer* idleTimer_;
    std::chrono::milliseconds idleTimeout_;
    bool timedOut_ = false;
    bool headReceived_ = false;
};

} // namespace keldra
