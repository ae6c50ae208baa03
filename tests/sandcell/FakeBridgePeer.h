#pragma once

#include <sandcell/JSONValue.h>
#include <sandcell/UnixSockets.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandcell::test {

// The guest's end of a bridge socket, driven byte by byte by a test.
class FakeBridgePeer {
public:
    FakeBridgePeer() : path_(folder_.filePath(QStringLiteral("k.sock"))), listening_(UnixSockets::listen(path_, 4)) {}
    ~FakeBridgePeer()
    {
        hangUp();
        ::close(listening_);
    }

    // One Jupyter message as the bridge relays it, answering the message with the parent id.
    static QByteArray jupyterLine(const char* channel, const QString& parentId, const char* type, JSONValue content)
    {
        const JSONValue line = JSONValue::Object{
            {"type", "jupyter"},
            {"channel", channel},
            {"msg", JSONValue::Object{{"parent_header", JSONValue::Object{{"msg_id", parentId}}},
                                      {"header", JSONValue::Object{{"msg_type", type}}},
                                      {"content", std::move(content)}}}};
        return line.encoded() + '\n';
    }

    const QString& path() const { return path_; }

    // Takes the connection a client made.
    void accept() { peer_ = ::accept(listening_, nullptr, nullptr); }
    // Whether a connection waits to be taken.
    bool connectionWaiting() const
    {
        pollfd listener{listening_, POLLIN, 0};
        return ::poll(&listener, 1, 0) > 0;
    }
    void write(const QByteArray& bytes) { UnixSockets::writeAll(peer_, bytes); }
    void hangUp()
    {
        if (peer_ >= 0)
            ::close(peer_);
        peer_ = -1;
    }
    // Hands the taken connection to the test, which then closes it.
    int takeConnection() { return std::exchange(peer_, -1); }
    // Takes and closes every connection waiting, freeing the listener's queue.
    void drain()
    {
        while (connectionWaiting())
            ::close(::accept(listening_, nullptr, nullptr));
    }
    // One line the client sent, without its line feed; empty at the end.
    QByteArray readLine() { return readLineFrom(peer_); }
    static QByteArray readLineFrom(int fd)
    {
        QByteArray line;
        char byte;
        while (::read(fd, &byte, 1) == 1 && byte != '\n')
            line.append(byte);
        return line;
    }

private:
    QTemporaryDir folder_;
    QString path_;
    int listening_;
    int peer_ = -1;
};

} // namespace sandcell::test
