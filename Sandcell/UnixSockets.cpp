/*
 * Wraps the system calls for unix stream sockets, turning failures to create, bind, connect or
 * write into std::system_error. listen() and connect() share the helpers that build the address
 * and the socket, close the descriptor before they throw, and otherwise hand it to the caller to
 * close.
 */
#include "sandcell/UnixSockets.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sandcell {

namespace {

// The address of a path, or false when the path is longer than the limit.
bool unixSocketAddress(const QString& path, sockaddr_un& address)
{
    // The limit counts UTF-8 bytes, not characters: "é" takes two.
    const QByteArray bytes = path.toUtf8();
    if (bytes.size() > UnixSockets::maxPathBytes)
        return false;
    // The zeroes also terminate the copied path, which needs maxPathBytes to stay below the size
    // of sun_path.
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

int newUnixStreamSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw UnixSockets::posixError(errno, EIO);
    return fd;
}

// The error number is passed by value, so it is read from errno before close can change it.
[[noreturn]] void closeAndThrow(int fd, int number, int fallback)
{
    ::close(fd);
    throw UnixSockets::posixError(number, fallback);
}

} // namespace

// The fallback stands in for an errno of 0, which would otherwise make an exception that reports
// success.
std::system_error UnixSockets::posixError(int number, int fallback)
{
    return std::system_error(number != 0 ? number : fallback, std::generic_category());
}

void UnixSockets::ignoreSIGPIPE()
{
    std::signal(SIGPIPE, SIG_IGN);
}

// Linux has no such option on the socket itself; writeAll() suppresses the signal with a flag on
// each send instead.
void UnixSockets::noSigPipe(int) {}

// 2.5 becomes 2 s and 500000 µs. Zero, negative and non-finite values leave the struct zeroed,
// which the kernel takes as no timeout.
void UnixSockets::setTimeout(int fd, double seconds)
{
    timeval value{};
    if (std::isfinite(seconds) && seconds > 0) {
        const double whole = std::floor(seconds);
        value.tv_sec = static_cast<time_t>(whole);
        value.tv_usec = static_cast<suseconds_t>((seconds - whole) * 1e6);
    }
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

// Loops because a send may take only part of the bytes. After an exception some of them may
// already have gone out.
void UnixSockets::writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t written = ::send(fd, next, static_cast<std::size_t>(left), MSG_NOSIGNAL);
        // Lets pipes and files be written too. write() has no flag against SIGPIPE, so a closed
        // pipe raises it unless ignoreSIGPIPE() has run.
        if (written < 0 && errno == ENOTSOCK)
            written = ::write(fd, next, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw posixError(errno, EPIPE);
        }
        next += written;
        left -= written;
    }
}

int UnixSockets::listen(const QString& path, int backlog)
{
    // A socket file left by an earlier listener would make bind fail with EADDRINUSE, so it is
    // removed first.
    const QByteArray file = path.toUtf8();
    ::unlink(file.constData());
    const int fd = newUnixStreamSocket();
    sockaddr_un address;
    if (!unixSocketAddress(path, address))
        closeAndThrow(fd, ENAMETOOLONG, ENAMETOOLONG);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        closeAndThrow(fd, errno, EADDRINUSE);
    if (::listen(fd, backlog) != 0)
        closeAndThrow(fd, errno, EADDRINUSE);
    ::chmod(file.constData(), 0600);
    return fd;
}

int UnixSockets::connect(const QString& path)
{
    const int fd = newUnixStreamSocket();
    sockaddr_un address;
    if (!unixSocketAddress(path, address))
        closeAndThrow(fd, ENAMETOOLONG, ENAMETOOLONG);
    // A listener whose queue is full fails the connect (EAGAIN) rather than holding the caller,
    // which is often the main thread retrying a bridge that has not taken its connections yet.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    // On failure the descriptor is closed with its changed flags; on success they are put back, so
    // the caller gets a blocking socket.
    if (result != 0)
        closeAndThrow(fd, errno, ECONNREFUSED);
    ::fcntl(fd, F_SETFL, flags);
    return fd;
}

} // namespace sandcell
