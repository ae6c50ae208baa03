/*
 * Carries out file operations through POSIX calls and reports failures of the changing ones, and
 * of listing, as FileSystemError with an errno. A move first tries a rename that refuses to
 * replace. Where that is not possible, moveByCopying walks the tree and removes each source entry
 * only after its copy is complete. Both ways fail when something already stands at the
 * destination.
 */
#include "platform/FileManager.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace keldra {

namespace {

QByteArray fileManagerPath(const QString& path)
{
    return QFile::encodeName(path);
}

// The default code reads errno at the moment of the call. A caller that runs anything in between,
// such as close, must save errno first and pass it.
[[noreturn]] void fileManagerFail(FileSystemError::Operation operation, const QString& path, int code = errno)
{
    throw FileSystemError(operation, code, path);
}

// Names in a folder, "." and ".." left out; sorted so that callers go through them in one order.
QStringList fileManagerListing(const QString& path)
{
    DIR* dir = ::opendir(fileManagerPath(path).constData());
    if (!dir)
        fileManagerFail(FileSystemError::Operation::readFolder, path);
    QStringList names;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because the work in the loop may set it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
        errno = 0;
    }
    // Saved before closedir, which may overwrite it.
    const int code = errno;
    ::closedir(dir);
    if (code != 0)
        fileManagerFail(FileSystemError::Operation::readFolder, path, code);
    names.sort();
    return names;
}

void fileManagerCopyFile(const QString& from, const QString& to, mode_t mode)
{
    // With O_NOFOLLOW a symbolic link as source fails with ELOOP instead of having its target
    // copied.
    const int source = ::open(fileManagerPath(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        fileManagerFail(FileSystemError::Operation::copy, from);
    // O_EXCL: a file that appeared at the destination is never written over.
    const int target = ::open(fileManagerPath(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (target < 0) {
        const int code = errno;
        ::close(source);
        fileManagerFail(FileSystemError::Operation::copy, to, code);
    }
    char buffer[64 * 1024];
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failure = got < 0 ? errno : 0;
            break;
        }
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next round
        // writes the other 25536 from there. An interrupted write leaves the position as it was
        // and is tried again.
        for (ssize_t written = 0; written < got && !failure;) {
            const ssize_t put = ::write(target, buffer + written, size_t(got - written));
            if (put < 0 && errno != EINTR)
                failure = errno;
            else if (put > 0)
                written += put;
        }
        if (failure)
            break;
    }
    ::close(source);
    // Some file systems report a failed write only at close, so its result counts too, but an
    // earlier failure keeps its code.
    if (::close(target) != 0 && !failure)
        failure = errno;
    if (failure) {
        // Only the copy goes: the source is still whole.
        ::unlink(fileManagerPath(to).constData());
        fileManagerFail(FileSystemError::Operation::copy, to, failure);
    }
}

} // namespace

FileSystemError::FileSystemError(Operation operation, int code, QString path)
    : operation_(operation), code_(code), path_(std::move(path))
{
}

// An invalid name gets a sentence of its own without the system's error text. The other operations
// differ only in the verb.
QString FileSystemError::userMessage() const
{
    if (operation_ == Operation::name)
        return QStringLiteral("The file couldn\u2019t be saved because the file name is invalid.");
    const char* verb = "used";
    switch (operation_) {
    case Operation::createFolder:
        verb = "created";
        break;
    case Operation::readFolder:
        verb = "read";
        break;
    case Operation::move:
        verb = "moved";
        break;
    case Operation::remove:
        verb = "removed";
        break;
    case Operation::link:
        verb = "linked";
        break;
    case Operation::examine:
        verb = "examined";
        break;
    case Operation::copy:
        verb = "copied";
        break;
    // Already answered above; listed so that the switch covers every operation.
    case Operation::name:
        break;
    }
    // A folder's path may end in "/", which would leave the name empty.
    return QStringLiteral("\u201C%1\u201D couldn\u2019t be %2: %3.")
        .arg(QFileInfo(QDir::cleanPath(path_)).fileName(), QString::fromLatin1(verb), qt_error_string(code_));
}

FileManager& FileManager::defaultManager()
{
    static FileManager manager;
    return manager;
}

void FileManager::createDirectory(const QString& path, unsigned mode)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString built;
    const QStringList parts = clean.split(QLatin1Char('/'));
    // Builds the path one part at a time: "/a/b" splits into "", "a" and "b", so the empty first
    // step is skipped, then "/a" and "/a/b" are made.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            built += QLatin1Char('/');
        built += parts[i];
        if (built.isEmpty())
            continue;
        // Creating first and examining EEXIST afterwards leaves no gap in which another process
        // making the same folder would cause a failure. A link to a folder is accepted as well,
        // while a file in the way is an error.
        if (::mkdir(fileManagerPath(built).constData(), mode) == 0)
            continue;
        const int code = errno;
        if (code == EEXIST && isDirectory(built))
            continue;
        fileManagerFail(FileSystemError::Operation::createFolder, built, code);
    }
}

std::optional<QString> FileManager::destinationOfSymbolicLink(const QString& path)
{
    if (!isSymbolicLink(path))
        return std::nullopt;
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t got = ::readlink(fileManagerPath(path).constData(), buffer.data(), size_t(buffer.size()));
    if (got < 0)
        return std::nullopt;
    // readlink writes no terminating zero, so the returned count alone marks the end.
    return QFile::decodeName(buffer.left(got));
}

bool FileManager::fileExists(const QString& path)
{
    struct stat info {};
    return ::stat(fileManagerPath(path).constData(), &info) == 0;
}

bool FileManager::isDirectory(const QString& path)
{
    struct stat info {};
    return ::stat(fileManagerPath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileManager::isSymbolicLink(const QString& path)
{
    struct stat info {};
    return ::lstat(fileManagerPath(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QStringList FileManager::contentsOfDirectory(const QString& path)
{
    return fileManagerListing(path);
}

void FileManager::moveItem(const QString& from, const QString& to)
{
    const QString source = QDir::cleanPath(from);
    const QString target = QDir::cleanPath(to);
    // A folder cannot move into itself: "/a/b" to "/a/b/c" is refused, and the added slash lets
    // "/a/bc" through. This must come before the rename, whose EINVAL for the same case would be
    // taken below as a reason to copy.
    if (target.startsWith(source + QLatin1Char('/')))
        fileManagerFail(FileSystemError::Operation::move, from, EINVAL);
    if (::renameat2(AT_FDCWD, fileManagerPath(source).constData(), AT_FDCWD, fileManagerPath(target).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return;
    const int code = errno;
    // EINVAL and ENOSYS: a file system that cannot rename without replacing.
    if (code == EXDEV || code == EINVAL || code == ENOSYS) {
        moveByCopying(source, target);
        return;
    }
    fileManagerFail(FileSystemError::Operation::move, from, code);
}

void FileManager::copyItem(const QString& from, const QString& to)
{
    // The mode is read through a link, but the copy then refuses to open one. A folder fails at
    // its first read, and the file just made for it is removed again.
    struct stat status {};
    if (::stat(fileManagerPath(from).constData(), &status) != 0)
        fileManagerFail(FileSystemError::Operation::copy, from);
    fileManagerCopyFile(from, to, status.st_mode);
}

void FileManager::removeEmptyDirectory(const QString& path)
{
    if (::rmdir(fileManagerPath(path).constData()) != 0)
        fileManagerFail(FileSystemError::Operation::remove, path);
}

void FileManager::removeLink(const QString& path)
{
    struct stat info {};
    // lstat lets a link to a folder be removed as a link, while a real folder is refused with
    // EISDIR. If lstat itself fails, unlink below reports why.
    if (::lstat(fileManagerPath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        fileManagerFail(FileSystemError::Operation::remove, path, EISDIR);
    if (::unlink(fileManagerPath(path).constData()) != 0)
        fileManagerFail(FileSystemError::Operation::remove, path);
}

void FileManager::createSymbolicLink(const QString& path, const QString& destination)
{
    // The destination is stored as written and not checked, so it may be relative or name nothing.
    if (::symlink(fileManagerPath(destination).constData(), fileManagerPath(path).constData()) != 0)
        fileManagerFail(FileSystemError::Operation::link, path);
}

// Calls itself for each entry of a folder. A failure part way is not rolled back: entries already
// moved stay at the destination and the rest stay at the source.
void FileManager::moveByCopying(const QString& from, const QString& to)
{
    struct stat info {};
    const QByteArray source = fileManagerPath(from);
    // lstat, so that a link is moved as a link and not as what it points to.
    if (::lstat(source.constData(), &info) != 0)
        fileManagerFail(FileSystemError::Operation::move, from);
    if (S_ISLNK(info.st_mode)) {
        QByteArray destination(PATH_MAX, Qt::Uninitialized);
        const ssize_t got = ::readlink(source.constData(), destination.data(), size_t(destination.size()));
        if (got < 0)
            fileManagerFail(FileSystemError::Operation::move, from);
        // Cutting to the count also puts the terminating zero that symlink needs.
        destination.truncate(got);
        if (::symlink(destination.constData(), fileManagerPath(to).constData()) != 0)
            fileManagerFail(FileSystemError::Operation::copy, to);
    }
    else if (S_ISREG(info.st_mode)) {
        fileManagerCopyFile(from, to, info.st_mode);
    }
    else if (S_ISDIR(info.st_mode)) {
        // Made writable for the copy, given the source's mode once filled.
        if (::mkdir(fileManagerPath(to).constData(), 0700) != 0)
            fileManagerFail(FileSystemError::Operation::copy, to);
        // Lists the source anew on each run, so a second run sees only what has appeared since. A
        // name that was already moved and then written again stops the move with EEXIST rather
        // than replacing the first copy.
        const auto moveEntries = [&] {
            for (const QString& name : fileManagerListing(from))
                moveByCopying(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        };
        moveEntries();
        if (::rmdir(source.constData()) != 0) {
            // POSIX allows either code for a folder that is not empty; any other is a real
            // failure.
            if (errno != ENOTEMPTY && errno != EEXIST)
                fileManagerFail(FileSystemError::Operation::remove, from);
            // Written while the folder was copied.
            moveEntries();
            // There is one repeat only, so a folder that keeps being filled ends in an error, not
            // an endless loop.
            if (::rmdir(source.constData()) != 0)
                fileManagerFail(FileSystemError::Operation::remove, from);
        }
        ::chmod(fileManagerPath(to).constData(), info.st_mode & 07777);
        // rmdir has already removed the source, so the unlink below must not run.
        return;
    }
    else {
        // Sockets, pipes and devices are not data to carry over.
        fileManagerFail(FileSystemError::Operation::move, from, EOPNOTSUPP);
    }
    // Reached only for a link or file whose copy succeeded; if this fails, the item exists in both
    // places.
    if (::unlink(source.constData()) != 0)
        fileManagerFail(FileSystemError::Operation::remove, from);
}

} // namespace keldra
