/*
 * Appends chunks to a log under one lock until the cap is reached, then adds a note and drops the
 * rest.
 */
#include "FileLogWriter.h"

#include "sandcell/UnixSockets.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace sandcell {

FileLogWriter::FileLogWriter(Descriptor handle, qint64 capBytes) : handle_(std::move(handle)), capBytes_(capBytes) {}

void FileLogWriter::write(const QByteArray& bytes)
{
    const std::lock_guard guard(lock_);
    if (cut_ || !handle_.isOpen())
        return;
    const qint64 room = std::max<qint64>(capBytes_ - written_, 0);
    // With a cap of 10 and 8 written, a chunk of 5 gives 2 bytes and then the note; a chunk that
    // just fits adds none.
    const qint64 taken = std::min<qint64>(room, bytes.size());
    writeAll(bytes.constData(), taken);
    if (taken < bytes.size()) {
        // Set before the note is written, so a failed note is not repeated.
        cut_ = true;
        writeAll(cutNote.constData(), cutNote.size());
    }
}

void FileLogWriter::close()
{
    const std::lock_guard guard(lock_);
    const int fd = handle_.release();
    if (fd >= 0 && ::close(fd) != 0)
        throw UnixSockets::posixError(errno, EIO);
}

void FileLogWriter::writeAll(const char* data, qint64 size)
{
    UnixSockets::writeAll(handle_.get(), QByteArray::fromRawData(data, size));
    written_ += size;
}

} // namespace sandcell
