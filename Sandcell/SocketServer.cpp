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

namespace {

using RelayClock = std::chrono::steady_clock;

// One direction of a relay: what was read from one side and not yet written to the other. Each
// direction reads again only once its chunk is out, and writes never block, so a peer that is
// slow to read holds back only its own direction and can never stall the other one (a blocking
// write would wait on a peer that is itself waiting for the relay to read its answer).
struct RelayDirection {
    int from;
    int to;
    std::vector<char> buffer = std::vector<char>(65536);
    std::size_t start = 0;
    std::size_t end = 0;

    bool pending() const { return start < end; }
};

constexpr short relayFailure = POLLERR | POLLHUP | POLLNVAL;

// False when the relay must end. Bytes written are the tunnel's activity: a chunk read but not
// yet passed on has not moved.
bool flushRelayDirection(RelayDirection& direction, RelayClock::time_point& lastActivity)
{
    while (direction.pending()) {
        const ssize_t sent = ::send(direction.to, direction.buffer.data() + direction.start, direction.end - direction.start,
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        direction.start += static_cast<std::size_t>(sent);
        lastActivity = RelayClock::now();
    }
    return true;
}

} // namespace

void SocketRelay::run(int client, int upstream) const
{
    std::array<RelayDirection, 2> directions{RelayDirection{client, upstream}, RelayDirection{upstream, client}};
    RelayClock::time_point lastActivity = RelayClock::now();
    for (;;) {
        // sockets[0] is the client, sockets[1] upstream; direction i reads sockets[i] and writes the other.
        std::array<pollfd, 2> sockets{pollfd{client, 0, 0}, pollfd{upstream, 0, 0}};
        for (std::size_t i = 0; i < directions.size(); ++i) {
            if (directions[i].pending())
                sockets[1 - i].events |= POLLOUT;
            else
                sockets[i].events |= POLLIN;
        }
        const int ready = ::poll(sockets.data(), sockets.size(), 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || stopped())
            return;
        if (ready == 0) {
            if (idleSeconds && std::chrono::duration<double>(RelayClock::now() - lastActivity).count() > *idleSeconds)
                return;
            continue;
        }
        for (std::size_t i = 0; i < directions.size(); ++i) {
            RelayDirection& direction = directions[i];
            if (direction.pending()) {
                if ((sockets[1 - i].revents & (POLLOUT | relayFailure)) && !flushRelayDirection(direction, lastActivity))
                    return;
                continue;
            }
            if (!(sockets[i].revents & (POLLIN | relayFailure)))
                continue;
            const ssize_t count = ::recv(direction.from, direction.buffer.data(), direction.buffer.size(), MSG_DONTWAIT);
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (count <= 0 || (admit && !admit(count)))
                return;
            direction.start = 0;
            direction.end = static_cast<std::size_t>(count);
            if (!flushRelayDirection(direction, lastActivity))
                return;
        }
    }
}

} // namespace sandcell
