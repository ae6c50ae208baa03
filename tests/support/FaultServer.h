#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace keldra::test {

// A raw TCP server on 127.0.0.1 for the network faults an HTTP server cannot produce. Runs on the
// test's event loop.
class FaultServer : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        closeBeforeAnyByte, // accept, read the request, close
        partialReplyThenClose, // send a head promising more body than follows, then close
        neverAnswer, // accept and keep silent
    };

    explicit FaultServer(Behaviour behaviour);

    QUrl baseURL() const;
    int connectionCount() const { return connectionCount_; }
    // Connections the client has closed since.
    int closedCount() const { return closedCount_; }

    // A base URL on which nothing listens: connecting is refused.
    static QUrl refusedURL();

private:
    void accept();
    QTcpServer server_;
    Behaviour behaviour_;
    int connectionCount_ = 0;
    int closedCount_ = 0;
    QList<QTcpSocket*> silent_;
};

} // namespace keldra::test
