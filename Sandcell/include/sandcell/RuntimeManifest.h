#pragma once

#include <QByteArray>
#include <QString>
#include "sandcell/WrittenURL.h"

#include <QtGlobal>
#include <optional>
#include <stdexcept>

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
        WrittenURL url;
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

    // Why a manifest cannot run with this build; what() is the sentence for the user.
    class Problem : public std::runtime_error {
    public:
        // sizes: a byte count below zero, or sums past what a signed 64-bit count holds.
        enum class Kind { unsupportedBridge, otherContainerization, otherArchitecture, notPinned, sizes };
        Problem(Kind kind, qint64 number);
        Problem(Kind kind, QString text);
        Kind kind() const { return kind_; }
        // The bridge protocol of unsupportedBridge; 0 otherwise.
        qint64 number() const { return number_; }
        QString text() const { return text_; }
        QString description() const;
        bool operator==(const Problem& other) const;

    private:
        Kind kind_;
        qint64 number_ = 0;
        QString text_;
    };

    static constexpr qint64 supportedBridgeProtocol = 1;
    // The revision of the sandbox's container code that this build's images are checked against;
    // bumped by hand with every change of how images are laid out or unpacked.
    static constexpr const char* builtContainerizationRevision = "5a4dce115a4dce115a4dce115a4dce115a4dce11";

    // Reads, decodes and validates the file. Throws RuntimeRecordError when it cannot be read or
    // is not a manifest, Problem when it does not fit this build.
    static RuntimeManifest load(const QString& path);
    // Throws the first Problem found; allowHTTP lets the kernel come over plain http.
    void validate(bool allowHTTP) const;
    // Both sums are of validated manifests; unvalidated ones saturate rather than overflow.
    qint64 downloadBytes() const;
    qint64 requiredFreeBytes() const;

    // Throws RuntimeRecordError for text that is not a manifest; checks none of its values.
    static RuntimeManifest decoded(const QByteArray& json);
    // Compact JSON; an absent "unpackedBytes" is left out.
    QByteArray encoded() const;
};

} // namespace sandcell
