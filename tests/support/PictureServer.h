#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

namespace keldra::test {

// What the picture server answers with.
struct PictureReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "image/png"; // none when empty
    // The Content-Length sent: the body's own when unset, none when negative (the body then ends
    // with the connection).
    std::optional<qint64> announcedLength;
    QList<QByteArray> headerLines; // further header lines, such as "Set-Cookie: a=b"
    bool holdBody = false;         // send the head only and keep the connection open
};

// A certificate for 127.0.0.1 signed by its own key, made with the openssl tool for one test run.
struct SelfSignedIdentity {
    QSslCertificate certificate;
    QSslKey key;

    static SelfSignedIdentity generate()
    {
        QTemporaryDir folder;
        const QString key = folder.filePath(QStringLiteral("key.pem"));
        const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                       key, "-out", certificate});
        openssl.waitForFinished();
        QFile keyFile(key);
        QFile certificateFile(certificate);
        keyFile.open(QIODevice::ReadOnly);
        certificateFile.open(QIODevice::ReadOnly);
        return {QSslCertificate(certificateFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Ec)};
    }
};

// Answers every request on 127.0.0.1 with one picture reply and counts the requests; over TLS when
// given an identity, which the client must be told to trust.
class PictureServer {
public:
    PictureServer(int status, QByteArray body) : PictureServer(PictureReply{status, std::move(body)}) {}

    explicit PictureServer(PictureReply reply, const SelfSignedIdentity* identity = nullptr) : reply_(std::move(reply))
    {
        if (identity) {
            auto tls = std::make_unique<QSslServer>();
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(identity->certificate);
            configuration.setPrivateKey(identity->key);
            tls->setSslConfiguration(configuration);
            server_ = std::move(tls);
            secure_ = true;
        } else {
            server_ = std::make_unique<QTcpServer>();
        }
        server_->listen(QHostAddress::LocalHost);
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                answer(socket);
        });
    }

    // Tests that share a picture cache use an address of their own by name.
    QString url(const QString& name = QStringLiteral("picture")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3.png")
            .arg(secure_ ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(server_->serverPort())
            .arg(name);
    }
    int requests() const { return int(heads_.size()); }
    // The head of every request received, in order.
    const QList<QByteArray>& heads() const { return heads_; }
    void setReply(PictureReply reply) { reply_ = std::move(reply); }

private:
    void answer(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& received = received_[socket];
            received += socket->readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            heads_.append(received.left(end));
            received.clear();
            socket->write(head());
            if (reply_.holdBody)
                return;
            socket->write(reply_.body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            received_.erase(socket);
            socket->deleteLater();
        });
    }

    QByteArray head() const
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply_.status) + " Reply\r\n";
        if (!reply_.contentType.isEmpty())
            head += "Content-Type: " + reply_.contentType + "\r\n";
        const qint64 announced = reply_.announcedLength.value_or(reply_.body.size());
        if (announced >= 0)
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        for (const QByteArray& line : reply_.headerLines)
            head += line + "\r\n";
        return head + "Connection: close\r\n\r\n";
    }

    bool secure_ = false;
    PictureReply reply_;
    QList<QByteArray> heads_;
    std::map<QTcpSocket*, QByteArray> received_;
    // Last, so that the sockets it takes down still find the state above.
    std::unique_ptr<QTcpServer> server_;
};

} // namespace keldra::test
