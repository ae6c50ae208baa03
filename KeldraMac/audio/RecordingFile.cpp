/*
 * Repairs recording files left unfinished and gets finished ones onto the disk. repair() opens the
 * file, takes its lock, checks the header, cuts the audio to whole frames, rewrites the two size
 * fields and flushes, holding the lock until its descriptor closes. RecordingFileSync runs flushes
 * one after another on a single pool thread, using a duplicate descriptor so that the caller may
 * close its own.
 */
#include "audio/RecordingFile.h"

#include "audio/AudioChunkProcessor.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldra {

namespace {

// Closes the descriptor, and with it the lock, on every way out.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd) : fd_(fd) {}
    ~OwnedDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads at a given offset without moving the file position; a short read counts as failure.
bool readAll(int fd, char* into, std::size_t size, off_t at)
{
    return ::pread(fd, into, size, at) == static_cast<ssize_t>(size);
}

bool writeSize(int fd, std::uint32_t value, off_t at)
{
    char raw[4];
    qToLittleEndian(value, raw);
    return ::pwrite(fd, raw, sizeof raw, at) == static_cast<ssize_t>(sizeof raw);
}

// The block alignment and byte rate of a header this program writes; none for any other file.
struct PCMFormat {
    std::uint32_t blockAlign = 0;
    std::uint32_t byteRate = 0;
};

std::optional<PCMFormat> pcmFormat(const char* header)
{
    const auto* bytes = reinterpret_cast<const uchar*>(header);
    // Accepts only the fixed layout with a 16-byte format chunk directly followed by the data
    // chunk. A WAV file with other chunks between them is refused, because repair() writes the
    // sizes at fixed offsets.
    const bool marks = std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVEfmt ", 8) == 0
        && std::memcmp(header + 36, "data", 4) == 0;
    if (!marks || qFromLittleEndian<std::uint32_t>(bytes + 16) != 16 || qFromLittleEndian<std::uint16_t>(bytes + 20) != 1
        || qFromLittleEndian<std::uint16_t>(bytes + 34) != 16)
        return std::nullopt;
    const std::uint32_t channels = qFromLittleEndian<std::uint16_t>(bytes + 22);
    const std::uint32_t rate = qFromLittleEndian<std::uint32_t>(bytes + 24);
    if (channels == 0 || rate == 0)
        return std::nullopt;
    // Two bytes per sample: stereo at 16000 Hz gives a block alignment of 4 and a byte rate of
    // 64000.
    return PCMFormat{channels * 2, rate * channels * 2};
}

} // namespace

bool RecordingFile::claim(int fd)
{
    // Only a lock held elsewhere counts as refusal. Any other flock failure, such as a file system
    // without locks, lets the caller go on.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

void RecordingFile::release(int fd)
{
    ::flock(fd, LOCK_UN);
}

RecordingFile::Repair RecordingFile::repair(const QString& path)
{
    // A symbolic link as the last path component is not followed; opening it fails and the file is
    // reported unreadable.
    const OwnedDescriptor file(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (file.get() < 0)
        return {};
    if (!claim(file.get()))
        return {Outcome::inUse};
    struct stat status {};
    char header[AudioChunkProcessor::wavHeaderSize];
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < off_t{sizeof header}
        || !readAll(file.get(), header, sizeof header, 0))
        return {};
    const std::optional<PCMFormat> format = pcmFormat(header);
    if (!format)
        return {};
    std::uint64_t pcmBytes = static_cast<std::uint64_t>(status.st_size) - sizeof header;
    // Cuts a partly written frame: with 32001 bytes of mono audio, 32001 % 2 = 1 is removed, and
    // the 32000 left at 32000 bytes a second give 1.0 s.
    pcmBytes -= pcmBytes % format->blockAlign;
    const AudioChunkProcessor::WavSizes sizes = AudioChunkProcessor::wavSizes(pcmBytes);
    const off_t whole = static_cast<off_t>(sizeof header + pcmBytes);
    if ((status.st_size != whole && ::ftruncate(file.get(), whole) != 0) || !writeSize(file.get(), sizes.riffSize, 4)
        || !writeSize(file.get(), sizes.dataSize, 40) || ::fdatasync(file.get()) != 0)
        return {};
    return {Outcome::repaired, static_cast<double>(sizes.dataSize) / format->byteRate};
}

bool RecordingFile::syncFinished(const QString& path)
{
    const OwnedDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    // The contents are flushed before the folder entry, and the first failure ends the chain.
    return file.get() >= 0 && ::fdatasync(file.get()) == 0 && syncFolder(QFileInfo(path).path());
}

bool RecordingFile::syncFolder(const QString& folder)
{
    const OwnedDescriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return directory.get() >= 0 && ::fsync(directory.get()) == 0;
}

RecordingFileSync::RecordingFileSync()
{
    thread_.setMaxThreadCount(1);
    thread_.setObjectName(QStringLiteral("com.keldra.audio.file-sync"));
}

RecordingFileSync::~RecordingFileSync()
{
    thread_.waitForDone();
}

void RecordingFileSync::flush(int fd)
{
    // A flush that has not begun yet covers every write made before it begins.
    if (queued_.exchange(true))
        return;
    // The duplicate keeps the open file usable until the task has run. If none can be made, the
    // mark is cleared, or later flushes would all be skipped.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        queued_ = false;
        return;
    }
    thread_.start([this, own] {
        // Cleared before the flush, not after: a write made while the disk is busy may not be
        // covered, so its flush request must be queued anew.
        queued_ = false;
        ::fdatasync(own);
        ::close(own);
    });
}

void RecordingFileSync::flushFolder(const QString& folder)
{
    thread_.start([folder] { RecordingFile::syncFolder(folder); });
}

} // namespace keldra
