#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace keldra {

// What stands in for a security-scoped bookmark here: a file's absolute path with the device and
// inode it had when it was linked, so that a later reading can tell the same file from another one
// put at that path. Stored as the bytes of a JSON object {"path", "device", "inode"}.
struct FileBookmark {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;

    // None when the path cannot be examined (gone, no permission).
    static std::optional<FileBookmark> of(const QString& path);

    QByteArray data() const;
    // None when the bytes are not a bookmark.
    static std::optional<FileBookmark> fromData(const QByteArray& data);

    // Where the file is now: its path while the same device and inode are there, else the first
    // entry with them up to two levels below the old parent (a folder renamed or moved nearby).
    // Symbolic links are not followed; none when it is not found.
    std::optional<QString> resolve() const;

    bool operator==(const FileBookmark&) const = default;
};

} // namespace keldra
