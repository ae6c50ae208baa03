/*
 * Identifies a file by device and inode, stores that with its path as JSON, and later finds the
 * file again. resolve() tries the stored path first, then the old parent folder, then that
 * folder's direct subfolders. The search stops there, which bounds its cost.
 */
#include "FileBookmark.h"

#include "core/JsonCoder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace keldra {

std::optional<FileBookmark> FileBookmark::of(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileBookmark{path, static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
}

// Device and inode as decimal text: a JSON number would not hold every 64-bit value exactly.
QByteArray FileBookmark::data() const
{
    json::Json j = json::Json::object();
    json::put(j, "path", path);
    j["device"] = std::to_string(device);
    j["inode"] = std::to_string(inode);
    return json::serialize(j);
}

std::optional<FileBookmark> FileBookmark::fromData(const QByteArray& data)
{
    // A missing key, a value that is not text, or a number that does not parse or fit throws, and
    // the catch turns it into no bookmark.
    try {
        const json::Json j = json::parse(data);
        FileBookmark bookmark;
        bookmark.path = json::JsonCoder<QString>::decode(j.at("path"));
        bookmark.device = std::stoull(j.at("device").get<std::string>());
        bookmark.inode = std::stoull(j.at("inode").get<std::string>());
        return bookmark;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

bool sameFile(const QString& path, quint64 device, quint64 inode)
{
    struct stat status {};
    // lstat examines the entry itself, so a link that points at the file does not count as the
    // file.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return static_cast<quint64>(status.st_dev) == device && static_cast<quint64>(status.st_ino) == inode;
}

// Entries one level below the folder, symbolic links left out.
QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext())
        entries.append(it.next());
    return entries;
}

} // namespace

std::optional<QString> FileBookmark::resolve() const
{
    if (sameFile(path, device, inode))
        return path;
    const QString parent = QFileInfo(path).absolutePath();
    const QStringList near = entriesBelow(parent);
    // The whole near level is compared before any subfolder is opened. For /a/n.txt, a move to
    // /a/old/m.txt is found by the second loop, while /a/old/x/m.txt lies too deep.
    for (const QString& entry : near) {
        if (sameFile(entry, device, inode))
            return entry;
    }
    for (const QString& entry : near) {
        // isDir() follows links, so isSymLink() is asked as well.
        if (!QFileInfo(entry).isDir() || QFileInfo(entry).isSymLink())
            continue;
        for (const QString& deeper : entriesBelow(entry)) {
            if (sameFile(deeper, device, inode))
                return deeper;
        }
    }
    return std::nullopt;
}

} // namespace keldra
