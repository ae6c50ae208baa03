#pragma once

// The stand-in serving registry images and runtime files over loopback HTTP, for the runtime's
// downloads and its provisioner.

#include "devserver/DevServer.h"
#include "devserver/RegistryRoutes.h"

#include <sandcell/VerifiedDownloader.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <string>

namespace sandcell::test {

inline QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Bytes that differ from offset to offset, so a misplaced resumption shows in the digest.
inline QByteArray patternBytes(qsizetype count, unsigned seed = 7)
{
    QByteArray bytes(count, Qt::Uninitialized);
    unsigned state = seed;
    for (qsizetype i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

struct RuntimeStandIn {
    QTemporaryDir data;
    std::unique_ptr<keldra::devserver::DevServer> server = [this] {
        auto made = std::make_unique<keldra::devserver::DevServer>(
            keldra::devserver::DevServer::Options{std::filesystem::path(data.path().toStdString())});
        made->start();
        return made;
    }();

    keldra::devserver::RegistryImages& registry() { return server->registry(); }
    // "127.0.0.1:<port>", the registry part of image references.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }
    QUrl runtimeURL(const QString& name) const
    {
        return QUrl(QStringLiteral("http://%1/runtime/%2").arg(host(), name));
    }
    QUrl serve(const QString& name, const QByteArray& bytes)
    {
        registry().putRuntimeFile(name.toStdString(), bytes.toStdString());
        return runtimeURL(name);
    }
};

} // namespace sandcell::test
