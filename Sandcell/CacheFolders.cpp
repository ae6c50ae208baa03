/*
 * Measures, lists, moves, joins and deletes files in folders whose contents may change under it at
 * any moment. openFolder turns a host path into a descriptor, and the other calls work from such a
 * descriptor and an entry name. The recursive walks share list for the names, check each entry
 * without following links, and open each sub-folder from its parent's descriptor. Opening, moving
 * and appending throw an error built from errno, while measuring, listing and removing pass over
 * what they cannot reach.
 */
#include "CacheFolders.h"

#include "sandcell/UnixSockets.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace sandcell {

namespace {

// Deeper trees are not walked: a guest could nest folders until the host runs out of descriptors.
constexpr int maxCacheWalkDepth = 64;

// Reads errno, so it must come straight after the failing call, before anything else can overwrite
// it.
[[noreturn]] void throwCacheFileError()
{
    throw UnixSockets::posixError(errno, EIO);
}

// Adds up the lengths of regular files. Folders at depth 64 are still counted and one at depth 65
// gives 0.
qint64 usageBelow(int folder, int depth)
{
    if (depth > maxCacheWalkDepth)
        return 0;
    qint64 total = 0;
    for (const CacheFolders::Entry& entry : CacheFolders::list(folder)) {
        struct stat status {};
        if (::fstatat(folder, entry.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode)) {
            total += status.st_size;
        } else if (S_ISDIR(status.st_mode)) {
            // The name may have become a link since the check above; O_NOFOLLOW makes the open
            // fail then, and the entry counts as nothing.
            const Descriptor child(::openat(folder, entry.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.isOpen())
                total += usageBelow(child.get(), depth + 1);
        }
    }
    return total;
}

// Counts disk space instead of length: a 1-byte file held in one 4 KiB block has st_blocks 8, so
// it adds 8 * 512 = 4096 here but 1 in usageBelow.
qint64 allocatedBelow(int folder, int depth)
{
    constexpr qint64 blockBytes = 512;
    struct stat own {};
    qint64 total = ::fstat(folder, &own) == 0 ? own.st_blocks * blockBytes : 0;
    if (depth > maxCacheWalkDepth)
        return total;
    for (const CacheFolders::Entry& entry : CacheFolders::list(folder)) {
        struct stat status {};
        if (::fstatat(folder, entry.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A sub-folder's own blocks are added by the fstat of its own call, so adding them here
        // too would count them twice.
        if (!S_ISDIR(status.st_mode)) {
            total += status.st_blocks * blockBytes;
            continue;
        }
        const Descriptor child(::openat(folder, entry.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child.isOpen())
            total += allocatedBelow(child.get(), depth + 1);
    }
    return total;
}

void removeBelow(int folder, const QByteArray& name, int depth)
{
    // A plain unlink takes files and links, the link itself and not its target. Only what it
    // refuses goes on to be opened as a folder.
    if (::unlinkat(folder, name.constData(), 0) == 0 || depth > maxCacheWalkDepth)
        return;
    const Descriptor child(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child.isOpen())
        return;
    // The list is complete before the first removal, so deleting does not disturb the reading of
    // the folder.
    for (const CacheFolders::Entry& entry : CacheFolders::list(child.get()))
        removeBelow(child.get(), entry.name, depth + 1);
    ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
}

void copyAll(int from, int to)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(from, chunk.data(), static_cast<std::size_t>(chunk.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throwCacheFileError();
        if (count == 0)
            return;
        UnixSockets::writeAll(to, chunk.first(count));
    }
}

Descriptor openRegularFile(int folder, const QByteArray& name, int flags)
{
    Descriptor file(::openat(folder, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.isOpen())
        throwCacheFileError();
    // The check is made on the open descriptor, so the file checked is the file used. A wrong type
    // sets no errno of its own, hence EINVAL.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        errno = EINVAL;
        throwCacheFileError();
    }
    return file;
}

} // namespace

Descriptor CacheFolders::openFolder(const QString& path)
{
    Descriptor folder(::open(path.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        throwCacheFileError();
    return folder;
}

Descriptor CacheFolders::openChild(int folder, const char* name, bool create)
{
    // An existing entry is accepted here; if it is a file or a link, the open below refuses it.
    if (create && ::mkdirat(folder, name, 0755) != 0 && errno != EEXIST)
        throwCacheFileError();
    Descriptor child(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child.isOpen())
        throwCacheFileError();
    return child;
}

std::optional<qint64> CacheFolders::regularFileSize(int folder, const QByteArray& name)
{
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return status.st_size;
}

qint64 CacheFolders::usage(int folder)
{
    return usageBelow(folder, 0);
}

qint64 CacheFolders::allocated(int folder)
{
    return allocatedBelow(folder, 0);
}

std::vector<CacheFolders::Entry> CacheFolders::list(int folder)
{
    std::vector<Entry> entries;
    // closedir closes the descriptor given to fdopendir, so the folder is opened anew. That keeps
    // the caller's descriptor open and starts reading from the first entry.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return entries;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return entries;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // An entry whose status cannot be read is still listed, without a time.
        struct stat status {};
        std::optional<std::time_t> modified;
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            modified = status.st_mtim.tv_sec;
        entries.push_back({name, modified});
    }
    ::closedir(listing);
    return entries;
}

void CacheFolders::removeEntry(int folder, const QByteArray& name)
{
    removeBelow(folder, name, 0);
}

void CacheFolders::move(int fromFolder, const QByteArray& fromName, int toFolder, const QByteArray& toName)
{
    if (::renameat(fromFolder, fromName.constData(), toFolder, toName.constData()) == 0)
        return;
    // Only a move between file systems falls through to copying; other rename errors are thrown.
    if (errno != EXDEV)
        throwCacheFileError();
    // Copied under a name of its own first, so that the file appears whole or not at all.
    const QByteArray copying = toName + ".copying";
    ::unlinkat(toFolder, copying.constData(), 0);
    {
        const Descriptor from = openRegularFile(fromFolder, fromName, O_RDONLY);
        // O_EXCL refuses a name that has reappeared since the unlink above, even as a link.
        const Descriptor to = openRegularFile(toFolder, copying, O_WRONLY | O_CREAT | O_EXCL);
        copyAll(from.get(), to.get());
    }
    // Both names are in one folder, so this rename replaces the target in one step. The source
    // goes last, so a failed copy leaves it in place.
    if (::renameat(toFolder, copying.constData(), toFolder, toName.constData()) != 0)
        throwCacheFileError();
    ::unlinkat(fromFolder, fromName.constData(), 0);
}

// The target must already exist, as it is opened without O_CREAT, and must differ from the source:
// a file appended to itself would keep growing ahead of its reader.
void CacheFolders::append(int folder, const QByteArray& source, const QByteArray& target)
{
    const Descriptor from = openRegularFile(folder, source, O_RDONLY);
    const Descriptor to = openRegularFile(folder, target, O_WRONLY | O_APPEND);
    copyAll(from.get(), to.get());
}

} // namespace sandcell
