/*
 * Provides the far end of a TCP connection for the relay tests, with two helpers for reading on
 * the client side. An acceptor thread takes connections and hands each to a thread running
 * serve(), while the test thread watches the two atomic counters. The list of open descriptors is
 * shared between these threads under a mutex. Teardown depends on its order: stop accepting, shut
 * down what is open, then join.
 */
#pragma once

#include <sandcell/ResolvedAddress.h>
#include <sandcell/UnixSockets.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandcell::test {

// A TCP endpoint on a loopback address that echoes what it reads, or swallows it, one thread per
// connection; it closes every connection when it goes.
class TCPPeer {
public:
    enum class Mode { echo, sink };

    explicit TCPPeer(Mode mode = Mode::echo, const char* address = "127.0.0.1") : mode_(mode)
    {
        listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so bind picks a free one and getsockname reads it back for
        // address(). Peers can therefore run side by side without agreeing on ports.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &at.sin_addr);
        const int on = 1;
        ::setsockopt(listening_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::bind(listening_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listening_, 16);
        socklen_t length = sizeof at;
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&at), &length);
        address_ = *ResolvedAddress::fromText(QString::fromLatin1(address), ntohs(at.sin_port));
        // Started last, because the thread uses the listening socket set up above.
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~TCPPeer()
    {
        ::shutdown(listening_, SHUT_RDWR);
        // The shutdown makes the blocked accept fail and ends acceptAll(). Once it is joined, no
        // connection or thread can be added, so threads_ can be walked below without the lock.
        acceptor_.join();
        ::close(listening_);
        {
            // Shutting a connection down wakes its blocked read. The lock is released before the
            // joins because serve() needs it to finish; joining while holding it would deadlock.
            const std::lock_guard guard(lock_);
            for (const int fd : connections_)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& thread : threads_)
            thread.join();
    }

    const ResolvedAddress& address() const { return address_; }
    // Counts accepted connections, including those already ended.
    int connections() const { return accepted_; }
    // Connections that ended because the other side closed.
    int ended() const { return ended_; }

private:
    void acceptAll()
    {
        for (;;) {
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            ++accepted_;
            // The descriptor is listed before its thread starts, and under the same lock, so
            // serve() always finds it there to erase.
            const std::lock_guard guard(lock_);
            connections_.push_back(fd);
            threads_.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count <= 0)
                break;
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test process. In sink mode nothing is sent back.
            if (mode_ == Mode::echo && ::send(fd, buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL) != count)
                break;
        }
        ++ended_;
        // Erasing and closing happen under one lock. The destructor therefore never shuts down a
        // number that was closed here and perhaps reused for another descriptor.
        const std::lock_guard guard(lock_);
        std::erase(connections_, fd);
        ::close(fd);
    }

    Mode mode_;
    int listening_ = -1;
    ResolvedAddress address_;
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
    std::atomic<int> accepted_{0};
    std::atomic<int> ended_{0};
};

// What a client reads within the time: everything up to the peer's close, or up to `bytes`.
inline QByteArray readFrom(int fd, qsizetype bytes, double seconds = 5)
{
    // A timeout ends the loop like a close does: the bytes read so far are returned, so a short
    // result does not tell the two apart.
    UnixSockets::setTimeout(fd, seconds);
    QByteArray read;
    char buffer[65536];
    while (read.size() < bytes) {
        // Asks for no more than is still wanted, leaving later bytes in the socket for the next
        // read.
        const ssize_t count = ::recv(fd, buffer, std::min<qsizetype>(sizeof buffer, bytes - read.size()), 0);
        if (count <= 0)
            break;
        read.append(buffer, count);
    }
    return read;
}

// Whether the peer closed the connection within the time.
inline bool closesWithin(int fd, double seconds)
{
    UnixSockets::setTimeout(fd, seconds);
    char byte;
    // Zero means an orderly close. A timeout or a reset gives -1 and a waiting byte gives 1, both
    // false, so the caller must first read what it expects.
    return ::recv(fd, &byte, 1, 0) == 0;
}

} // namespace sandcell::test
