#pragma once

// The stand-in serving registry images and runtime files over loopback HTTP, for the runtime's
// downloads and its provisioner.

#include "devserver/DevServer.h"
#include "devserver/RegistryRoutes.h"

#include <sandcell/ContainerizationPreparer.h>
#include <sandcell/VerifiedDownloader.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// An image pushed to the stand-in: its pinned reference and the digests of what it holds.
struct StandInImage {
    QString reference;
    QString indexDigest;
    QString manifestDigest;
    qint64 compressedBytes = 0;
    // The platform manifest behind the index; planning already stores it.
    qint64 manifestBytes = 0;
    std::vector<std::string> blobs; // config, then layers
};

// Serves over http and https; the session trusts the https listener through SSL_CERT_FILE.
struct RuntimeStandIn {
    QTemporaryDir data;
    std::unique_ptr<keldra::devserver::DevServer> server = [this] {
        keldra::devserver::DevServer::Options options{std::filesystem::path(data.path().toStdString())};
        options.tls = true;
        auto made = std::make_unique<keldra::devserver::DevServer>(std::move(options));
        made->start();
        ::setenv("SSL_CERT_FILE", made->certificateAuthority().c_str(), 1);
        return made;
    }();

    keldra::devserver::RegistryImages& registry() { return server->registry(); }
    // "127.0.0.1:<port>" of the https listener, the registry part of image references.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server->tlsPort()); }
    QString plainHost() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }
    QUrl runtimeURL(const QString& name) const
    {
        return QUrl(QStringLiteral("https://%1/runtime/%2").arg(host(), name));
    }

    std::string putJSON(const std::string& repository, const nlohmann::json& document)
    {
        return registry().put(repository, document.dump());
    }
    static nlohmann::json descriptorOf(const std::string& digest, std::size_t size, const char* mediaType)
    {
        return {{"mediaType", mediaType}, {"digest", digest}, {"size", size}};
    }
    // An image of these layers for linux and this machine, behind an index that also lists a
    // decoy for another architecture; `asIndex` false makes the manifest the root.
    StandInImage pushImage(const std::string& repository, const std::vector<QByteArray>& layers, bool asIndex = true)
    {
        StandInImage image;
        const std::string arch = ContainerizationPreparer::hostArchitecture().toStdString();
        const std::string config =
            nlohmann::json{{"architecture", arch}, {"os", "linux"}, {"rootfs", {{"type", "layers"}}},
                           {"config", {{"Labels", {{"repository", repository}}}}}}
                .dump();
        image.blobs.push_back(registry().put(repository, config));
        nlohmann::json manifest{{"schemaVersion", 2},
                                {"mediaType", "application/vnd.oci.image.manifest.v1+json"},
                                {"config", descriptorOf(image.blobs[0], config.size(),
                                                        "application/vnd.oci.image.config.v1+json")},
                                {"layers", nlohmann::json::array()}};
        image.compressedBytes = qint64(config.size());
        for (const QByteArray& layer : layers) {
            image.blobs.push_back(registry().put(repository, layer.toStdString()));
            manifest["layers"].push_back(descriptorOf(image.blobs.back(), std::size_t(layer.size()),
                                                      "application/vnd.oci.image.layer.v1.tar"));
            image.compressedBytes += layer.size();
        }
        const std::string manifestText = manifest.dump();
        image.manifestDigest = QString::fromStdString(registry().put(repository, manifestText));
        image.indexDigest = image.manifestDigest;
        if (asIndex) {
            nlohmann::json entry = descriptorOf(image.manifestDigest.toStdString(), manifestText.size(),
                                                "application/vnd.oci.image.manifest.v1+json");
            entry["platform"] = {{"architecture", arch}, {"os", "linux"}};
            nlohmann::json decoy = entry;
            decoy["platform"] = {{"architecture", "s390x"}, {"os", "linux"}};
            decoy["digest"] = "sha256:" + std::string(64, '0');
            image.indexDigest = QString::fromStdString(putJSON(
                repository, {{"schemaVersion", 2},
                             {"mediaType", "application/vnd.oci.image.index.v1+json"},
                             {"manifests", {decoy, entry}}}));
            image.compressedBytes += qint64(manifestText.size());
            image.manifestBytes = qint64(manifestText.size());
        }
        image.reference = host() + QString::fromStdString("/" + repository + "@") + image.indexDigest;
        return image;
    }
    QUrl serve(const QString& name, const QByteArray& bytes)
    {
        registry().putRuntimeFile(name.toStdString(), bytes.toStdString());
        return runtimeURL(name);
    }
};

} // namespace sandcell::test
