/*
 * Replaces a file so that a crash leaves either the old content or the new, never a part. The
 * bytes go to a temporary file in the same folder, which is synced and renamed over the target.
 */
#include "DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace sandcell {

DurableFile::Handle::Handle(const QString& path, int flags)
    : fd_(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644))
{
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "A runtime file cannot be opened");
}

DurableFile::Handle::~Handle()
{
    ::close(fd_);
}

void DurableFile::Handle::sync() const
{
    if (::fsync(fd_) != 0)
        throw std::system_error(errno, std::generic_category(), "A runtime file cannot be synced");
}

void DurableFile::writeAll(int fd, const char* bytes, qint64 count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, static_cast<std::size_t>(count));
        // A signal interrupted the call before anything was written. Short writes go round again
        // too: 4 of 10 bytes written leaves 6.
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 sets no errno, so it is reported as a full disk.
        if (written <= 0)
            throw std::system_error(written < 0 ? errno : ENOSPC, std::generic_category(),
                                    "A runtime file cannot be written");
        bytes += written;
        count -= written;
    }
}

void DurableFile::syncAndRename(const QString& from, const QString& to)
{
    // Synced before the rename, or the name could survive a crash without its content; syncing the
    // folder afterwards makes the rename itself last.
    Handle(from, O_RDONLY).sync();
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw std::system_error(errno, std::generic_category(), "A runtime file cannot take its name");
    Handle(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY).sync();
}

void DurableFile::write(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        {
            // O_EXCL refuses a file that already exists.
            const Handle file(temporary, O_WRONLY | O_CREAT | O_EXCL);
            writeAll(file.fd(), bytes.constData(), bytes.size());
        }
        syncAndRename(temporary, path);
    } catch (...) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw;
    }
}

} // namespace sandcell
