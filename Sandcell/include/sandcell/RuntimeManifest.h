#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QtGlobal>
#include <optional>

namespace sandcell {

// The pinned description of a notebook runtime: the kernel file and the two container images.
// Its JSON form is also the "manifest" of a prepared runtime's record.
struct RuntimeManifest {
    struct Image {
        // A registry reference ending in "@" and the index digest.
        QString reference;
        QString indexDigest;
        QString manifestDigest;
        qint64 compressedBytes = 0;
        std::optional<qint64> unpackedBytes;
        bool operator==(const Image&) const = default;
    };
    struct Images {
        Image kernelPython;
        Image vminit;
        bool operator==(const Images&) const = default;
    };
    struct Kernel {
        QUrl url;
        QString sha256;
        qint64 size = 0;
        bool operator==(const Kernel&) const = default;
    };

    QString runtimeVersion;
    qint64 bridgeProtocol = 0;
    QString containerizationRevision;
    QString architecture;
    QString minimumMacOS;
    Images images;
    Kernel kernel;

    bool operator==(const RuntimeManifest&) const = default;

    // Throws RuntimeRecordError for text that is not a manifest; checks none of its values.
    static RuntimeManifest decoded(const QByteArray& json);
    // Compact JSON; an absent "unpackedBytes" is left out.
    QByteArray encoded() const;
};

} // namespace sandcell
