#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/types.h>

class QSocketNotifier;

namespace keldra {

// One end of a stream on this machine, over a Unix domain socket at a path or TCP on the loopback
// address, read and written from the event loop without blocking: what arrives is kept until read,
// what is written goes out as the peer takes it. The system's own sockets rather than Qt's, so that
// a start, which checks for a running instance before its window, loads no network library. Lives
// on the thread that made it.
class LocalConnection : public QObject {
    Q_OBJECT

public:
    enum class ConnectError { none, notFound, refused, failed };

    // Connects at once, as a local connection is decided: a server whose queue is full is tried
    // again until the timeout. On failure, none, with the reason in `error` and the system's text
    // in `reason`.
    static std::unique_ptr<LocalConnection> connectTo(const QString& path, std::chrono::milliseconds timeout,
                                                      ConnectError* error = nullptr, QString* reason = nullptr);

    // Takes over a connected, non-blocking socket.
    explicit LocalConnection(int descriptor, QObject* parent = nullptr);
    ~LocalConnection() override;
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    bool isConnected() const { return descriptor_ >= 0; }
    // The user at the other end; none once closed.
    std::optional<uid_t> peerUser() const;

    // At most this many bytes are kept unread; the rest waits in the system until some are read.
    void setReadLimit(qsizetype limit);
    qsizetype bytesAvailable() const { return received_.size(); }
    QByteArray peek(qsizetype size) const { return received_.first(std::min(size, received_.size())); }
    QByteArray read(qsizetype size);
    void write(QByteArrayView bytes);

    // Closes once everything written has gone out.
    void disconnectFromPeer();
    // Closes now; what was not sent is dropped.
    void abort();

    // Resumes once bytes arrive or the connection closes; false when the timeout came first.
    QCoro::Task<bool> waitForActivity(std::chrono::milliseconds timeout);

signals:
    void readyRead();
    // Once, when the connection closes from either side.
    void disconnected();
    void activity();

private:
    void receive();
    void flush();
    void close();
    void updateReading();

    int descriptor_;
    QSocketNotifier* reading_;
    QSocketNotifier* writing_;
    QByteArray received_;
    QByteArray pending_;
    qsizetype readLimit_ = 0;
    bool closing_ = false;
};

// Listens for connections from this machine, at a path (whose socket file is removed when the server
// closes) or on a port of the loopback address.
class LocalServer : public QObject {
    Q_OBJECT

public:
    explicit LocalServer(QObject* parent = nullptr);
    ~LocalServer() override;

    // Fails when the path is taken or too long for a socket address; `errorString` says why.
    bool listen(const QString& path);
    // On 127.0.0.1, at a port the system picks (`port`).
    bool listenOnLoopback();
    bool isListening() const { return descriptor_ >= 0; }
    quint16 port() const { return port_; }
    // Stops listening; connections already taken stay open.
    void close();
    QString errorString() const { return error_; }
    // The next connection waiting, a child of the server until the caller deletes it; none when none
    // waits.
    LocalConnection* nextPendingConnection();

signals:
    void newConnection();

private:
    bool start(int descriptor, const sockaddr* address, socklen_t size);

    int descriptor_ = -1;
    quint16 port_ = 0;
    QByteArray path_;
    QSocketNotifier* accepting_ = nullptr;
    QString error_;
};

} // namespace keldra
