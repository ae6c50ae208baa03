/*
 * Turns lists of entries into tar bytes with libarchive and stores them as the layers of an image
 * on disk. Blobs are named by their SHA-256 digest, and the documents refer to each other by it:
 * index.json names an index, which names a manifest, which names the config and the layers. A
 * header built by hand covers the case where the claimed size and the data disagree. Failures are
 * reported through GoogleTest expectations that do not stop the caller, so these helpers belong
 * inside a running test.
 */
#pragma once

// Small OCI image layouts with crafted tar layers, for the runtime preparer's tests.

#include <sandcell/ContainerizationPreparer.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <nlohmann/json.hpp>

#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sandcell::test {

// One member of a layer. The path and the link target reach the archive as given, with no check or
// clean-up here, so a test can name whatever place it wants. Folders and devices ignore data; a
// device has no helper below and is filled in directly.
struct LayerEntry {
    enum class Kind { file, folder, link, hardLink, device };
    Kind kind = Kind::file;
    std::string path;
    // A file's bytes, or a link's target.
    std::string data;
    int mode = 0644;
};

inline LayerEntry layerFile(std::string path, std::string bytes = "x", int mode = 0644)
{
    return {LayerEntry::Kind::file, std::move(path), std::move(bytes), mode};
}
inline LayerEntry layerFolder(std::string path, int mode = 0755)
{
    return {LayerEntry::Kind::folder, std::move(path), {}, mode};
}
inline LayerEntry layerLink(std::string path, std::string target)
{
    return {LayerEntry::Kind::link, std::move(path), std::move(target), 0777};
}
inline LayerEntry layerHardLink(std::string path, std::string target)
{
    return {LayerEntry::Kind::hardLink, std::move(path), std::move(target), 0644};
}

// A pax tar of the entries, gzip-compressed when asked.
inline QByteArray layerTar(const std::vector<LayerEntry>& entries, bool gzip = false)
{
    // The finished archive, after any compression, has to fit in this 1 MiB.
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    // Restricted pax adds extended headers only for entries that the plain ustar fields cannot
    // describe.
    archive_write_set_format_pax_restricted(writer.get());
    // Filters have to be chosen before the archive is opened.
    if (gzip)
        archive_write_add_filter_gzip(writer.get());
    archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used);
    for (const LayerEntry& item : entries) {
        // A fresh entry for each item, so no link target or size carries over from the one before.
        const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.c_str());
        archive_entry_set_perm(entry.get(), static_cast<mode_t>(item.mode));
        // A constant time keeps the entry headers from varying with the clock.
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        switch (item.kind) {
        case LayerEntry::Kind::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            // The header records the length and goes out before the data, so the size must be
            // known here.
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.data.size()));
            break;
        case LayerEntry::Kind::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case LayerEntry::Kind::link:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), item.data.c_str());
            break;
        case LayerEntry::Kind::hardLink:
            // In a tar, a hard link is a regular entry that names an earlier path; it has no size
            // and no bytes of its own.
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), item.data.c_str());
            break;
        case LayerEntry::Kind::device:
            archive_entry_set_filetype(entry.get(), AE_IFCHR);
            archive_entry_set_rdev(entry.get(), makedev(1, 3));
            break;
        }
        // Compared with ARCHIVE_OK, so a mere warning from libarchive fails the test too.
        EXPECT_EQ(archive_write_header(writer.get(), entry.get()), ARCHIVE_OK) << archive_error_string(writer.get());
        if (item.kind == LayerEntry::Kind::file)
            archive_write_data(writer.get(), item.data.data(), item.data.size());
    }
    // Closing writes the end of the archive and flushes the compressor; only then does used hold
    // the full length.
    archive_write_close(writer.get());
    return QByteArray(buffer.data(), static_cast<qsizetype>(used));
}

// A plain tar header claiming a file of that size, with no data after it.
inline QByteArray tarHeaderClaiming(const char* name, long long size)
{
    // Starts as all NUL, so fields left unset are empty and the text fields stay terminated.
    QByteArray header(512, '\0');
    char* field = header.data();
    // At most 99 bytes of the name are copied, which leaves the last byte of the 100-byte field as
    // its NUL.
    std::strncpy(field, name, 99);
    // Numbers are octal text padded with zeros, with a NUL in the field's last byte: 0644 becomes
    // "0000644".
    std::snprintf(field + 100, 8, "%07o", 0644);
    std::snprintf(field + 108, 8, "%07o", 0);
    std::snprintf(field + 116, 8, "%07o", 0);
    // Eleven octal digits reach up to 8 GiB less one byte; a size of 1024 is written as
    // "00000002000".
    std::snprintf(field + 124, 12, "%011llo", size);
    std::snprintf(field + 136, 12, "%011o", 0);
    field[156] = '0';
    // The magic takes six bytes with its NUL, while the version after it is two digits without
    // one.
    std::memcpy(field + 257, "ustar", 6);
    std::memcpy(field + 263, "00", 2);
    // The checksum counts its own field as eight spaces, so this has to follow every other field
    // and precede the sum.
    std::memset(field + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    // Six digits and a NUL replace seven of the spaces and the eighth stays. The largest possible
    // sum, 512 times 255, still fits in six octal digits.
    std::snprintf(field + 148, 8, "%06o", sum);
    // Two zero blocks mark the end of a tar. They follow the header directly, so a reader that
    // believes the size finds only these 1024 bytes.
    return header + QByteArray(1024, '\0');
}

// Writes an OCI image layout holding one image named name: an index with one variant for linux and
// the architecture, its config and its layers.
class ImageLayout {
public:
    explicit ImageLayout(QString folder) : folder_(std::move(folder))
    {
        QDir().mkpath(folder_ + "/blobs/sha256");
    }

    // Stores the bytes under their digest and returns the descriptor by which a parent document
    // refers to them. Equal bytes share one file, which is just written again.
    nlohmann::json blob(const QByteArray& bytes, const std::string& mediaType)
    {
        const QString hex = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        QFile file(folder_ + "/blobs/sha256/" + hex);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return {{"mediaType", mediaType}, {"digest", "sha256:" + hex.toStdString()}, {"size", bytes.size()}};
    }

    // Works from the leaves up, since a parent can only be written once the digests of its
    // children are known. Layers are all labelled as gzip, whether or not their bytes are
    // compressed.
    void writeImage(const QString& name, const std::vector<QByteArray>& layers,
                    const QString& architecture = ContainerizationPreparer::hostArchitecture())
    {
        nlohmann::json manifest{{"schemaVersion", 2},
                                {"mediaType", "application/vnd.oci.image.manifest.v1+json"},
                                {"layers", nlohmann::json::array()}};
        manifest["config"] = blob(R"({"os":"linux"})", "application/vnd.oci.image.config.v1+json");
        for (const QByteArray& layer : layers)
            manifest["layers"].push_back(blob(layer, "application/vnd.oci.image.layer.v1.tar+gzip"));
        nlohmann::json variant = blob(QByteArray::fromStdString(manifest.dump()), manifest["mediaType"]);
        variant["platform"] = {{"os", "linux"}, {"architecture", architecture.toStdString()}};
        // The inner braces around variant make an array of one element.
        const nlohmann::json index{{"schemaVersion", 2},
                                   {"mediaType", "application/vnd.oci.image.index.v1+json"},
                                   {"manifests", {variant}}};
        nlohmann::json root = blob(QByteArray::fromStdString(index.dump()), index["mediaType"]);
        // The image's name stands only in this annotation in index.json, not in any blob.
        root["annotations"] = {{"org.opencontainers.image.ref.name", name.toStdString()}};
        writeIndex({{"schemaVersion", 2}, {"manifests", {root}}});
    }

    // Replaces index.json as a whole, so after a second writeImage only the later image is listed,
    // though the earlier blobs remain. It can also be called directly with an index of the test's
    // own making.
    void writeIndex(const nlohmann::json& index)
    {
        QFile file(folder_ + "/index.json");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(index.dump()));
        QFile layout(folder_ + "/oci-layout");
        EXPECT_TRUE(layout.open(QIODevice::WriteOnly));
        layout.write(R"({"imageLayoutVersion":"1.0.0"})");
    }

private:
    QString folder_;
};

} // namespace sandcell::test
