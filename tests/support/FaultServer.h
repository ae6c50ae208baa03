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
        holdReplies, // keep each request open until answerHeld; connections are kept alive
    };

    explicit FaultServer(Behaviour behaviour);

    QUrl baseURL() const;
    int connectionCount() const { return connectionCount_; }
    // Connections the client has closed since.
    int closedCount() const { return closedCount_; }

    // A base URL on which nothing listens: connecting is refused.
    static QUrl refusedURL();

    // With holdReplies: the path and query of every request received, in order of arrival.
    const QList<QByteArray>& received() const { return received_; }
    // Requests received and not yet answered (or abandoned by the client), and the most at once.
    int heldCount() const { return int(held_.size()); }
    int mostHeldAtOnce() const { return mostHeld_; }
    // Answers the oldest held request with 200 and a JSON body of "{}".
    void answerHeld();
    // Answers the oldest held request with a head promising more body than follows, then closes.
    void breakHeld();

private:
    void accept();
    void readHeld(QTcpSocket* socket);
    QTcpSocket* writeToOldestHeld(const QByteArray& bytes);
    QTcpServer server_;
    Behaviour behaviour_;
    int connectionCount_ = 0;
    int closedCount_ = 0;
    QList<QTcpSocket*> silent_;
    QList<QByteArray> received_;
    QList<QTcpSocket*> held_;
    int mostHeld_ = 0;
};

} // namespace keldra::test
