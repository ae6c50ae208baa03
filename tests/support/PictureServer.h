#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

namespace keldra::test {

// Answers every request on 127.0.0.1 with one fixed picture reply and counts the requests.
class PictureServer {
public:
    PictureServer(int status, QByteArray body) : status_(status), body_(std::move(body))
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                answer(socket);
        });
    }

    // Tests that share a picture cache use an address of their own by name.
    QString url(const QString& name = QStringLiteral("picture")) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2.png").arg(server_.serverPort()).arg(name);
    }
    int requests() const { return requests_; }

private:
    void answer(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            received_[socket] += socket->readAll();
            if (!received_[socket].contains("\r\n\r\n"))
                return;
            ++requests_;
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status_) + " Reply\r\nContent-Type: image/png\r\n"
                          + "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server_;
    int status_;
    QByteArray body_;
    int requests_ = 0;
    std::map<QTcpSocket*, QByteArray> received_;
};

} // namespace keldra::test
