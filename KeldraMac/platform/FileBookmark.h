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

    bool operator==(const FileBookmark&) const = default;
};

} // namespace keldra
