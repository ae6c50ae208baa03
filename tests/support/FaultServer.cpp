#include "FaultServer.h"

namespace keldra::test {

FaultServer::FaultServer(Behaviour behaviour) : behaviour_(behaviour)
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &FaultServer::accept);
}

QUrl FaultServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

QUrl FaultServer::refusedURL()
{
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
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedCount_; });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n") && behaviour_ != Behaviour::neverAnswer)
                return;
            switch (behaviour_) {
            case Behaviour::closeBeforeAnyByte:
                socket->abort();
                break;
            case Behaviour::partialReplyThenClose:
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"par");
                socket->flush();
                socket->disconnectFromHost();
                break;
            case Behaviour::neverAnswer:
                break;
            }
        });
    }
}

} // namespace keldra::test
