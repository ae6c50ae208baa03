#pragma once

#include "Descriptor.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <optional>
#include <vector>

namespace sandcell {

// File steps inside folders the sandbox can write: every name is taken relative to a folder's
// descriptor and never followed when it is a link.
namespace CacheFolders {

// The folder at the path (a host path, followed), or a failure.
Descriptor openFolder(const QString& path);
// The sub-folder of that name, made first when asked; never a link.
Descriptor openChild(int folder, const char* name, bool create);
// The size of a regular file of that name (not a link), or none.
std::optional<qint64> regularFileSize(int folder, const QByteArray& name);
// The sizes of every regular file below the folder, links not followed.
qint64 usage(int folder);
// The bytes the file system gives the folder and everything below it, links not followed.
qint64 allocated(int folder);
struct Entry {
    QByteArray name;
    std::optional<std::time_t> modified;
};
std::vector<Entry> list(int folder);
// Removes a file, or a folder with everything below it; failures are ignored.
void removeEntry(int folder, const QByteArray& name);
// Moves a file between folders; across file systems it is copied and its source removed.
void move(int fromFolder, const QByteArray& fromName, int toFolder, const QByteArray& toName);
// Appends the whole of one file to another, in 1 MiB chunks.
void append(int folder, const QByteArray& source, const QByteArray& target);

} // namespace CacheFolders

} // namespace sandcell
