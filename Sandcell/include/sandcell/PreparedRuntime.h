#pragma once

#include "sandcell/RuntimeManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QtGlobal>

namespace sandcell {

struct RuntimeLayout;

// An installed runtime a sandbox can start from, kept as "prepared.json" in its version folder.
struct PreparedRuntime {
    RuntimeManifest manifest;
    // The version folder, named by the manifest's runtime version.
    QString folder;
    QDateTime preparedAt;
    qint64 downloadedBytes = 0;
    qint64 peakBytes = 0;
    qint64 preparedBytes = 0;
    double seconds = 0;

    bool operator==(const PreparedRuntime&) const = default;

    // Never contacted: it only names the images inside a version's image store.
    static inline const QString localRegistry = QStringLiteral("keldra.local");
    static inline const QString recordName = QStringLiteral("prepared.json");

    QString imageStore() const;
    QString kernel() const;
    // The folders unpacked from the init image and the kernel-python image.
    QString initfs() const;
    QString baseRootfs() const;
    QString imageName() const;
    QString initImageName() const;

    // Throws RuntimeRecordError for text that is not a record; the manifest is not validated.
    static PreparedRuntime decoded(const QByteArray& json);
    QByteArray encoded() const;
    // The record of an installed version, its folder taken from the layout whatever the record
    // says; throws RuntimeRecordError when it cannot be read or decoded.
    static PreparedRuntime read(const RuntimeLayout& layout, const QString& runtimeVersion);
};

} // namespace sandcell
