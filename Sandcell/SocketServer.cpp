#include "SocketServer.h"

#include "sandcell/UnixSockets.h"

#include <QFile>
#include <QString>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandcell {

void SocketServer::listening(int fd)
{
    const std::lock_guard guard(lock_);
    listenFD_ = fd;
}

bool SocketServer::admit(int fd, std::optional<int> limit)
{
    const std::lock_guard guard(lock_);
    if (stopped_ || (limit && open_ >= *limit))
        return false;
    ++open_;
    clients_.insert(fd);
    return true;
}

void SocketServer::finish(int fd)
{
    const std::lock_guard guard(lock_);
    if (clients_.erase(fd) > 0)
        --open_;
}

bool SocketServer::isStopped() const
{
    const std::lock_guard guard(lock_);
    return stopped_;
}

int SocketServer::openConnections() const
{
    const std::lock_guard guard(lock_);
    return open_;
}

qint64 SocketServer::bytesCarried() const
{
    const std::lock_guard guard(lock_);
    return bytes_;
}

bool SocketServer::carry(qint64 bytes, qint64 limit)
{
    const std::lock_guard guard(lock_);
    bytes_ += bytes;
    return bytes_ <= limit;
}

int SocketServer::stop()
{
    const std::lock_guard guard(lock_);
    stopped_ = true;
    for (const int fd : clients_)
        ::shutdown(fd, SHUT_RDWR);
    return std::exchange(listenFD_, -1);
}

void SocketServer::start(const QString& path, std::function<bool(int fd)> accepted)
{
    UnixSockets::ignoreSIGPIPE();
    const int fd = UnixSockets::listen(path, 64);
    listening(fd);
    try {
        startAccepting(fd, std::move(accepted));
    } catch (const std::system_error&) {
        closeListening(stop(), path);
        throw;
    }
}

void SocketServer::startAccepting(int listenFD, std::function<bool(int fd)> accepted)
{
    const int own = ::fcntl(listenFD, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        throw UnixSockets::posixError(errno, EBADF);
    std::thread([own, accepted = std::move(accepted)] {
        for (;;) {
            const int fd = ::accept4(own, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0 && errno == EINTR)
                continue;
            if (fd < 0 || !accepted(fd))
                break;
        }
        ::close(own);
    }).detach();
}

void SocketServer::closeListening(int fd, const QString& path)
{
    if (fd < 0)
        return;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    ::unlink(QFile::encodeName(path).constData());
}

void SocketRelay::run(int client, int upstream) const
{
    using Clock = std::chrono::steady_clock;
    std::array<pollfd, 2> sockets{pollfd{client, POLLIN, 0}, pollfd{upstream, POLLIN, 0}};
    std::vector<char> buffer(65536);
    Clock::time_point lastActivity = Clock::now();
    for (;;) {
        for (pollfd& socket : sockets)
            socket.revents = 0;
        const int ready = ::poll(sockets.data(), sockets.size(), 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || stopped())
            return;
        if (ready == 0) {
            if (idleSeconds && std::chrono::duration<double>(Clock::now() - lastActivity).count() > *idleSeconds)
                return;
            continue;
        }
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if (sockets[i].revents == 0)
                continue;
            const ssize_t count = ::read(sockets[i].fd, buffer.data(), buffer.size());
            if (count <= 0 || (admit && !admit(count)))
                return;
            try {
                UnixSockets::writeAll(sockets[1 - i].fd, QByteArray::fromRawData(buffer.data(), count));
            } catch (const std::system_error&) {
                return;
            }
            lastActivity = Clock::now();
        }
    }
}

} // namespace sandcell
