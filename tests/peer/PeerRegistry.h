#pragma once

// Debian's registry (the Distribution project's docker-registry) on 127.0.0.1, started by a test
// with a configuration of its own in a temporary folder and stopped with it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace sandcell::peer {

// The Bearer challenge the registry answers with: its realm, and the files it checks tokens by.
struct TokenAuthority {
    QString realm;
    QString service;
    QString issuer;
    // The PEM bundle of certificates a token's "x5c" chain must end in.
    QString rootCertificates;
};

class PeerRegistry {
public:
    // Serves https with that certificate and key (PEM files) on a port the registry picks itself.
    PeerRegistry(const QString& certificate, const QString& key, std::optional<TokenAuthority> authority = std::nullopt)
    {
        writeConfig(certificate, key, authority);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("docker-registry"), {QStringLiteral("serve"), folder_.filePath("config.yml")});
        port_ = listeningPort();
    }
    ~PeerRegistry()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    PeerRegistry(const PeerRegistry&) = delete;
    PeerRegistry& operator=(const PeerRegistry&) = delete;

    // "127.0.0.1:<port>", the registry part of a reference.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // What the registry logged, for a failure's message.
    QByteArray log() const { return log_; }

private:
    void writeConfig(const QString& certificate, const QString& key, const std::optional<TokenAuthority>& authority)
    {
        QByteArray config = "version: 0.1\n"
                            "log:\n  level: info\n  formatter: text\n"
                            "storage:\n  filesystem:\n    rootdirectory: "
            + folder_.filePath("storage").toUtf8()
            + "\n  maintenance:\n    uploadpurging:\n      enabled: false\n"
              "http:\n  addr: 127.0.0.1:0\n  secret: peer-suite\n  tls:\n    certificate: "
            + certificate.toUtf8() + "\n    key: " + key.toUtf8() + "\n";
        if (authority) {
            config += "auth:\n  token:\n    realm: " + authority->realm.toUtf8() + "\n    service: "
                + authority->service.toUtf8() + "\n    issuer: " + authority->issuer.toUtf8()
                + "\n    rootcertbundle: " + authority->rootCertificates.toUtf8() + "\n";
        }
        QFile file(folder_.filePath("config.yml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(config);
    }

    // The port of the registry's "listening on" line; 0 when it ended or never said it.
    int listeningPort()
    {
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        while (process_.state() != QProcess::NotRunning && process_.waitForReadyRead(20000)) {
            log_ += process_.readAll();
            if (const QRegularExpressionMatch match = listening.match(QString::fromUtf8(log_)); match.hasMatch())
                return match.captured(1).toInt();
        }
        log_ += process_.readAll();
        ADD_FAILURE() << "docker-registry did not start: " << process_.errorString().toStdString() << "\n"
                      << log_.toStdString();
        return 0;
    }

    QTemporaryDir folder_;
    QProcess process_;
    QByteArray log_;
    int port_ = 0;
};

} // namespace sandcell::peer
