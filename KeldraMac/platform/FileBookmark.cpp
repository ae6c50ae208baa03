#include "FileBookmark.h"

#include "core/JsonCoder.h"

#include <QFile>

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

} // namespace keldra
