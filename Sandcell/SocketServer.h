#pragma once

#include <QtGlobal>

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <unistd.h>

namespace sandcell {

// What a unix-socket server shares between its accept thread and its connection threads: the
// listening socket, the open connections and a byte count, under one lock that is never held
// across a blocking call.
class SocketServer {
public:
    SocketServer() = default;
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    void listening(int fd);
    // Adds the connection unless stopped or `limit` connections are open.
    bool admit(int fd, std::optional<int> limit);
    void finish(int fd);
    bool isStopped() const;
    int openConnections() const;
    qint64 bytesCarried() const;
    // Adds to the count; false once it passes the limit.
    bool carry(qint64 bytes, qint64 limit);
    // Sets stopped and shuts every open connection down (their threads close them, so none has
    // been closed and reused meanwhile); returns the listening socket to close, or -1.
    int stop();

    // Listens on the path with a backlog of 64 and starts accepting; throws what
    // UnixSockets::listen throws, with nothing started.
    void start(const QString& path, std::function<bool(int fd)> accepted);
    // Runs on a thread of its own until the listening socket fails or is shut down, on a
    // duplicate of it, so that closing the server's descriptor can never leave the loop on a
    // reused number. Each accepted socket goes to `accepted`, which owns it; a false answer
    // (the server is gone) ends the loop.
    static void startAccepting(int listenFD, std::function<bool(int fd)> accepted);
    // Shuts the listening socket down, closes it and removes its file.
    static void closeListening(int fd, const QString& path);

private:
    mutable std::mutex lock_;
    int listenFD_ = -1;
    int open_ = 0;
    qint64 bytes_ = 0;
    bool stopped_ = false;
    std::set<int> clients_;
};

// Serves the path for an owner held by shared pointer and holding `server`: `admit` decides on
// the accept thread (false: it refused and closed the socket), `handle` serves each admitted
// socket on a thread of its own. The threads hold the owner only while they use it.
template <class Owner, class Admit, class Handle>
void serveFor(const std::shared_ptr<Owner>& owner, SocketServer& server, const QString& path, Admit admit, Handle handle)
{
    const std::weak_ptr<Owner> weak = owner;
    SocketServer* const state = &server;
    server.start(path, [weak, state, admit, handle](int client) {
        if (const std::shared_ptr<Owner> self = weak.lock(); !self || !admit(*self, client)) {
            if (!self)
                ::close(client);
            return self != nullptr;
        }
        std::thread([weak, state, client, handle] {
            if (const std::shared_ptr<Owner> self = weak.lock())
                handle(*self, client);
            if (const std::shared_ptr<Owner> self = weak.lock())
                state->finish(client);
            ::close(client);
        }).detach();
        return true;
    });
}

// Carries bytes both ways between two sockets until either side closes or fails, `stopped`
// answers true (asked every second), `admit` refuses a chunk (asked with its size before it is
// forwarded), or no byte moved for longer than `idleSeconds`.
struct SocketRelay {
    std::function<bool()> stopped;
    std::function<bool(qint64 bytes)> admit;
    std::optional<double> idleSeconds;

    void run(int client, int upstream) const;
};

} // namespace sandcell
