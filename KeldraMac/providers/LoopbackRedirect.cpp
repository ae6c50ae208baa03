#include "providers/LoopbackRedirect.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

namespace keldra {

namespace {

// A request head larger than this is no browser's visit.
constexpr qsizetype maxHeadBytes = 16 * 1024;

QString randomPath()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QLatin1Char('/') + QString::fromLatin1(bytes.toHex());
}

} // namespace

std::optional<QUrl> LoopbackRedirect::start(QUrl target, std::chrono::milliseconds lifetime)
{
    auto* redirect = new LoopbackRedirect(std::move(target), randomPath());
    if (!redirect->server_.listenOnLoopback()) {
        delete redirect;
        return std::nullopt;
    }
    QTimer::singleShot(lifetime, redirect, &QObject::deleteLater);
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(QStringLiteral("127.0.0.1"));
    address.setPort(redirect->server_.port());
    address.setPath(redirect->path_);
    return address;
}

LoopbackRedirect::LoopbackRedirect(QUrl target, QString path)
    : QObject(QCoreApplication::instance())
    , target_(std::move(target))
    , path_(std::move(path))
{
    QObject::connect(&server_, &LocalServer::newConnection, this, &LoopbackRedirect::accept);
}

void LoopbackRedirect::accept()
{
    while (LocalConnection* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        socket->setReadLimit(maxHeadBytes + 1);
        QObject::connect(socket, &LocalConnection::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &LocalConnection::readyRead, this, [this, socket] { read(socket); });
    }
}

// The head stays in the connection until it is whole.
void LoopbackRedirect::read(LocalConnection* socket)
{
    if (socket->bytesAvailable() > maxHeadBytes) {
        socket->abort();
        return;
    }
    const QByteArray head = socket->peek(socket->bytesAvailable());
    if (head.contains("\r\n\r\n"))
        answer(socket, socket->read(head.size()));
}

void LoopbackRedirect::answer(LocalConnection* socket, const QByteArray& head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // A second connection accepted before the listener closed gets nothing either.
    const bool visit = !served_ && requestLine.size() == 3 && requestLine[0] == "GET"
        && requestLine[1] == path_.toLatin1();
    if (!visit) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromPeer();
        return;
    }
    // One visit only: nobody else on this machine gets the address after the browser.
    served_ = true;
    server_.close();
    socket->write("HTTP/1.1 302 Found\r\nLocation: " + target_.toEncoded()
                  + "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n");
    QObject::connect(socket, &LocalConnection::disconnected, this, &QObject::deleteLater);
    socket->disconnectFromPeer();
}

} // namespace keldra
