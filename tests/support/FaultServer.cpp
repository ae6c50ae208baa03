/*
 * Listens on a loopback port and misbehaves as the chosen Behaviour says. Each accepted socket
 * either gets one fixed fault or, with holdReplies, feeds its requests through readHeld into a
 * queue that answerHeld and breakHeld empty from the front.
 */
#include "FaultServer.h"

#include <algorithm>

namespace keldra::test {

FaultServer::FaultServer(Behaviour behaviour) : behaviour_(behaviour)
{
    // Port 0 lets the system pick a free port, which baseURL reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &FaultServer::accept);
}

QUrl FaultServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

QUrl FaultServer::refusedURL()
{
    // Listening briefly yields a port that was free; once the probe is closed, nothing listens
    // there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void FaultServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connectionCount_;
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++closedCount_;
            // A socket is in the list once per unanswered request, so every entry goes; a later
            // answer then cannot pick a closed connection.
            held_.removeAll(socket);
        });
        if (behaviour_ == Behaviour::holdReplies) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readHeld(socket); });
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n") && behaviour_ != Behaviour::neverAnswer)
                return;
            switch (behaviour_) {
            case Behaviour::closeBeforeAnyByte:
                socket->abort();
                break;
            case Behaviour::partialReplyThenClose:
                // Promises 100 bytes and sends 5, so the client sees the body cut short.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"par");
                socket->flush();
                socket->disconnectFromHost();
                break;
            case Behaviour::neverAnswer:
            case Behaviour::holdReplies:
                break;
            }
        });
    }
}

// Requests without a body, one after another on a kept-alive connection.
void FaultServer::readHeld(QTcpSocket* socket)
{
    // A request may arrive in pieces, so the unfinished rest is kept on the socket until the next
    // read.
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    qsizetype end;
    while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        // The second word of the request line: "GET /a?b=1 HTTP/1.1" records "/a?b=1".
        received_.append(requestLine.value(1));
        held_.append(socket);
        mostHeld_ = std::max(mostHeld_, int(held_.size()));
        pending.remove(0, end + 4);
    }
    socket->setProperty("pending", pending);
}

QTcpSocket* FaultServer::writeToOldestHeld(const QByteArray& bytes)
{
    if (held_.isEmpty())
        return nullptr;
    // Takes one entry only; further requests on the same connection stay queued.
    QTcpSocket* socket = held_.takeFirst();
    socket->write(bytes);
    socket->flush();
    return socket;
}

void FaultServer::answerHeld()
{
    writeToOldestHeld("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
}

void FaultServer::breakHeld()
{
    if (QTcpSocket* socket = writeToOldestHeld(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"par"))
        socket->disconnectFromHost();
}

} // namespace keldra::test
