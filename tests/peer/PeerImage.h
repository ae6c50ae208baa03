#pragma once

// Images for the peer registry: an OCI layout folder holding one index with a manifest for linux
// and this machine's architecture and a second for another one, which skopeo pushes whole.

#include "sandcell/ImageLayouts.h"

#include <sandcell/ContainerizationPreparer.h>

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sandcell::peer {

struct PeerImage {
    // The layout's name of the image, for skopeo's "oci:<folder>:<name>".
    QString name;
    QString folder;
    QString indexDigest;
    QString manifestDigest;
    // The manifest for this machine's config, then its layers.
    std::vector<QString> blobs;
    // The manifest for this machine, its config and its layers, as the runtime manifest counts them.
    qint64 compressedBytes = 0;
};

inline QString otherArchitecture()
{
    return ContainerizationPreparer::hostArchitecture() == QLatin1String("amd64") ? QStringLiteral("arm64")
                                                                                    : QStringLiteral("amd64");
}

inline nlohmann::json platformManifest(test::ImageLayout& layout, const QString& architecture,
                                       const std::vector<QByteArray>& layers, PeerImage* image)
{
    const std::string config =
        nlohmann::json{{"architecture", architecture.toStdString()}, {"os", "linux"},
                       {"rootfs", {{"type", "layers"}, {"diff_ids", nlohmann::json::array()}}}}
            .dump();
    nlohmann::json manifest{{"schemaVersion", 2},
                            {"mediaType", "application/vnd.oci.image.manifest.v1+json"},
                            {"config", layout.blob(QByteArray::fromStdString(config),
                                                   "application/vnd.oci.image.config.v1+json")},
                            {"layers", nlohmann::json::array()}};
    for (const QByteArray& layer : layers)
        manifest["layers"].push_back(layout.blob(layer, "application/vnd.oci.image.layer.v1.tar+gzip"));
    nlohmann::json entry = layout.blob(QByteArray::fromStdString(manifest.dump()), manifest["mediaType"]);
    entry["platform"] = {{"architecture", architecture.toStdString()}, {"os", "linux"}};
    if (image) {
        image->manifestDigest = QString::fromStdString(entry["digest"]);
        image->compressedBytes = entry["size"].get<qint64>() + manifest["config"]["size"].get<qint64>();
        image->blobs = {image->manifestDigest, QString::fromStdString(manifest["config"]["digest"])};
        for (const nlohmann::json& layer : manifest["layers"]) {
            image->blobs.push_back(QString::fromStdString(layer["digest"]));
            image->compressedBytes += layer["size"].get<qint64>();
        }
    }
    return entry;
}

// Writes the layout of an image whose layers for this machine are `layers` (gzip tars).
inline PeerImage writePeerImage(const QString& folder, const std::vector<QByteArray>& layers)
{
    PeerImage image{QStringLiteral("peer"), folder, {}, {}, {}, 0};
    test::ImageLayout layout(folder);
    const nlohmann::json host = platformManifest(layout, ContainerizationPreparer::hostArchitecture(), layers, &image);
    const nlohmann::json other = platformManifest(
        layout, otherArchitecture(), {test::layerTar({test::layerFile("other", "another machine")}, true)}, nullptr);
    const nlohmann::json index{{"schemaVersion", 2},
                               {"mediaType", "application/vnd.oci.image.index.v1+json"},
                               {"manifests", {other, host}}};
    nlohmann::json root = layout.blob(QByteArray::fromStdString(index.dump()), index["mediaType"]);
    root["annotations"] = {{"org.opencontainers.image.ref.name", image.name.toStdString()}};
    image.indexDigest = QString::fromStdString(root["digest"]);
    layout.writeIndex({{"schemaVersion", 2}, {"manifests", {root}}});
    return image;
}

} // namespace sandcell::peer
