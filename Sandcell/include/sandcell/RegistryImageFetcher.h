#pragma once

#include "sandcell/JSONValue.h"
#include "sandcell/VerifiedDownloader.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <QtGlobal>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sandcell {

// Pulls one image pinned by the digest of its root document from an OCI registry into a blob store
// ("<blobRoot>/sha256/<hex>") and writes it as an OCI image layout folder. Keeps nothing between
// calls; a token lives for one plan().
class RegistryImageFetcher {
public:
    struct Descriptor {
        QString mediaType;
        // "sha256:" and 64 hexadecimal digits: every descriptor a plan holds is checked so.
        QString digest;
        qint64 size = 0;
        std::optional<JSONValue> platform;
        std::optional<std::map<QString, QString>> annotations;
        bool operator==(const Descriptor&) const = default;
    };

    struct Plan {
        QString reference;
        Descriptor root;
        // Everything to download, in download order; the root is not among them.
        std::vector<Descriptor> blobs;
        // The sizes of the blobs; none when they do not add up in 64 bits.
        std::optional<qint64> totalBytes() const;
        bool operator==(const Plan&) const = default;
    };

    // what() is the payload and a fixed sentence.
    class FetchError : public std::runtime_error {
    public:
        enum class Kind { notPinned, noArm64, badManifest };
        FetchError(Kind kind, QString payload);
        Kind kind() const { return kind_; }
        const QString& payload() const { return payload_; }
        QString description() const;
        bool operator==(const FetchError& other) const;

    private:
        Kind kind_;
        QString payload_;
    };

    static inline const QString indexType = QStringLiteral("application/vnd.oci.image.index.v1+json");
    static inline const QString manifestType = QStringLiteral("application/vnd.oci.image.manifest.v1+json");
    // The image-name annotation this library's image store reads besides the two common ones.
    static inline const QString imageNameAnnotation = QStringLiteral("ai.keldra.sandcell.image.name");
    static const QByteArray& accept();

    RegistryImageFetcher(VerifiedDownloader downloader, QString blobRoot, QString scheme);

    // Reads the root document and, for an index, its one manifest for linux and this machine's
    // architecture. rootSize is not used: the root's size is that of the document received.
    QCoro::Task<Plan> plan(QString reference, std::optional<qint64> rootSize = std::nullopt) const;
    // Downloads every blob the store does not hold yet, one after another.
    QCoro::Task<void> fetch(Plan plan, VerifiedDownloader::Progress progress = {}) const;
    // Replaces the folder with a layout of the plan whose blobs are hard links into the store.
    void writeLayout(const Plan& plan, const QString& name, const QString& at) const;

private:
    QCoro::Task<QByteArray> document(Descriptor descriptor, QString registry, QString repository,
                                     std::optional<QString>* token) const;
    QCoro::Task<QString> tokenFor(QString challenge) const;
    QString storePath(const QString& digest) const;

    VerifiedDownloader downloader_;
    QString blobRoot_;
    QString scheme_;
};

} // namespace sandcell
