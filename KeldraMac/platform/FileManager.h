#pragma once

#include "core/Error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace keldra {

// A failed file-system call: the errno it gave and the item it was about. The message names the
// item by its file name only.
class FileSystemError : public Error {
public:
    enum class Operation { createFolder, readFolder, move, remove, link, examine, copy, name };

    FileSystemError(Operation operation, int code, QString path);

    Operation operation() const { return operation_; }
    int code() const { return code_; }
    const QString& path() const { return path_; }
    QString userMessage() const override;

private:
    Operation operation_;
    int code_;
    QString path_;
};

// The file operations that keep what users write. Moves never replace what is at their
// destination, and nothing here removes a folder with what is in it: a folder is removed only
// once it is empty. Virtual so that a test can act between two steps of a caller.
class FileManager {
public:
    virtual ~FileManager() = default;

    static FileManager& defaultManager();

    // Creates the folder and its missing parents (each with `mode` before the umask); an existing
    // folder is fine. Throws FileSystemError.
    virtual void createDirectory(const QString& path, unsigned mode = 0777);
    // The destination of a symbolic link as written in it; none when the path is not a link.
    virtual std::optional<QString> destinationOfSymbolicLink(const QString& path);
    // Follows links.
    virtual bool fileExists(const QString& path);
    virtual bool isDirectory(const QString& path);
    virtual bool isSymbolicLink(const QString& path);
    // The names in the folder, hidden ones included, sorted. Throws FileSystemError.
    virtual QStringList contentsOfDirectory(const QString& path);
    // Renames without replacing anything at `to` (EEXIST when something is there); across file
    // systems, or where the file system cannot rename that way, the item is copied and its source
    // removed entry by entry. Throws FileSystemError.
    virtual void moveItem(const QString& from, const QString& to);
    // Copies one regular file to a new file at `to` (EEXIST when something is there), keeping its
    // permission bits; a failed copy leaves nothing at `to`. Throws FileSystemError.
    virtual void copyItem(const QString& from, const QString& to);
    // Removes an empty folder only (ENOTEMPTY otherwise). Throws FileSystemError.
    virtual void removeEmptyDirectory(const QString& path);
    // Removes a link or a file, never a folder. Throws FileSystemError.
    virtual void removeLink(const QString& path);
    virtual void createSymbolicLink(const QString& path, const QString& destination);

    // The copying move: files are made new (never opened over an existing one), folders are
    // filled entry by entry and their source removed once empty, links are made again. Entries
    // that appear in a source folder while it is copied are moved before it is removed.
    static void moveByCopying(const QString& from, const QString& to);
};

} // namespace keldra
