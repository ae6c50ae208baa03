/*
 * Carries bytes over non-blocking stream sockets, driven by socket notifiers on the event loop.
 * Incoming bytes go from receive() into received_ until read() takes them, and the read notifier
 * is off while the read limit is reached. Outgoing bytes join pending_, and flush() sends what the
 * system accepts and leaves the rest to the write notifier. Both directions end in close(), which
 * gives up the descriptor; a descriptor of -1 marks a closed object throughout. The server half
 * binds and listens, then hands out accepted sockets as connections.
 */
#include "platform/LocalConnection.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace keldra {

namespace {

constexpr std::chrono::milliseconds connectRetry{5};
constexpr int backlog = 50;
constexpr qsizetype readChunk = 16 * 1024;

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The socket address of a path; none when it does not fit.
std::optional<sockaddr_un> addressOf(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict bound keeps room for the terminating zero, which the zeroed struct supplies: with
    // Linux's 108-byte sun_path, a path of 107 bytes fits and one of 108 does not.
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), path.size());
    return address;
}

// Non-blocking from the start, so connect() on a full queue returns EAGAIN at once and connectTo
// can watch its own deadline.
int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

LocalConnection::ConnectError connectErrorOf(int error)
{
    switch (error) {
    case ENOENT:
        return LocalConnection::ConnectError::notFound;
    case ECONNREFUSED:
        return LocalConnection::ConnectError::refused;
    default:
        return LocalConnection::ConnectError::failed;
    }
}

} // namespace

std::unique_ptr<LocalConnection> LocalConnection::connectTo(const QString& path, std::chrono::milliseconds timeout,
                                                            ConnectError* error, QString* reason)
{
    const auto fail = [&](ConnectError kind, const QString& text) {
        if (error)
            *error = kind;
        if (reason)
            *reason = text;
        return std::unique_ptr<LocalConnection>();
    };
    const std::optional<sockaddr_un> address = addressOf(QFile::encodeName(path));
    if (!address)
        return fail(ConnectError::failed, QStringLiteral("the socket's path is too long"));
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        const int descriptor = newSocket();
        if (descriptor < 0)
            return fail(ConnectError::failed, systemText(errno));
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            if (error)
                *error = ConnectError::none;
            return std::make_unique<LocalConnection>(descriptor);
        }
        // Saved first, because close() may overwrite errno.
        const int failure = errno;
        ::close(descriptor);
        // A full queue of a live server: its connections are being taken.
        if (failure != EAGAIN || deadline.hasExpired())
            return fail(failure == EAGAIN ? ConnectError::failed : connectErrorOf(failure), systemText(failure));
        std::this_thread::sleep_for(connectRetry);
    }
}

LocalConnection::LocalConnection(int descriptor, QObject* parent)
    : QObject(parent), descriptor_(descriptor),
      reading_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      writing_(new QSocketNotifier(descriptor, QSocketNotifier::Write, this))
{
    // An idle socket is nearly always writable, so this notifier would fire without pause; flush()
    // turns it on only while bytes are left over.
    writing_->setEnabled(false);
    connect(reading_, &QSocketNotifier::activated, this, &LocalConnection::receive);
    connect(writing_, &QSocketNotifier::activated, this, &LocalConnection::flush);
}

LocalConnection::~LocalConnection()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::optional<uid_t> LocalConnection::peerUser() const
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (descriptor_ < 0 || ::getsockopt(descriptor_, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

void LocalConnection::setReadLimit(qsizetype limit)
{
    readLimit_ = limit;
    updateReading();
}

QByteArray LocalConnection::read(qsizetype size)
{
    const QByteArray taken = peek(size);
    received_.remove(0, taken.size());
    // Taking bytes may bring the buffer below the limit, which lets a paused read notifier run
    // again.
    updateReading();
    return taken;
}

void LocalConnection::write(QByteArrayView bytes)
{
    if (descriptor_ < 0 || closing_)
        return;
    // Appended behind any unsent bytes, so the order holds even when an earlier write is still
    // waiting.
    pending_.append(bytes);
    flush();
}

void LocalConnection::disconnectFromPeer()
{
    if (descriptor_ < 0)
        return;
    // From here write() ignores new bytes, and flush() closes the connection once pending_ has
    // drained.
    closing_ = true;
    if (pending_.isEmpty())
        close();
}

void LocalConnection::abort()
{
    pending_.clear();
    close();
}

QCoro::Task<bool> LocalConnection::waitForActivity(std::chrono::milliseconds timeout)
{
    // A closed connection emits no further activity, so waiting for it would only run into the
    // timeout.
    if (descriptor_ < 0)
        co_return true;
    co_return (co_await qCoro(this, &LocalConnection::activity, timeout)).has_value();
}

void LocalConnection::receive()
{
    bool arrived = false;
    while (descriptor_ >= 0 && (readLimit_ <= 0 || received_.size() < readLimit_)) {
        // Never asks for more than the limit leaves: with a limit of 20000 and 16384 bytes already
        // kept, the next call asks for 3616.
        const qsizetype room = readLimit_ > 0 ? std::min(readChunk, readLimit_ - received_.size()) : readChunk;
        char buffer[readChunk];
        const ssize_t count = ::recv(descriptor_, buffer, size_t(room), 0);
        if (count > 0) {
            received_.append(buffer, count);
            arrived = true;
            continue;
        }
        // Nothing more for now; the notifier fires again when bytes are there to read. A count of
        // 0 is the peer's end of stream and falls through to the close below.
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // The peer closed (or the connection failed): what came before it is still read first.
        if (arrived)
            emit readyRead();
        close();
        return;
    }
    // If the loop stopped at the limit, the notifier must go off, or it would keep firing for
    // bytes that receive() does not take.
    updateReading();
    if (arrived) {
        emit readyRead();
        emit activity();
    }
}

void LocalConnection::flush()
{
    while (descriptor_ >= 0 && !pending_.isEmpty()) {
        const ssize_t sent = ::send(descriptor_, pending_.constData(), size_t(pending_.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            // The system may take only part of the buffer; the remainder moves to the front and is
            // tried again.
            pending_.remove(0, sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // Any other error means the rest cannot be delivered, so it is dropped with the
        // connection.
        abort();
        return;
    }
    writing_->setEnabled(descriptor_ >= 0 && !pending_.isEmpty());
    if (closing_ && pending_.isEmpty())
        close();
}

void LocalConnection::close()
{
    if (descriptor_ < 0)
        return;
    reading_->setEnabled(false);
    writing_->setEnabled(false);
    ::close(descriptor_);
    // Set before the signals, so that their handlers already see a closed connection and a nested
    // close() returns early instead of emitting twice.
    descriptor_ = -1;
    emit disconnected();
    emit activity();
}

void LocalConnection::updateReading()
{
    if (descriptor_ >= 0)
        reading_->setEnabled(readLimit_ <= 0 || received_.size() < readLimit_);
}

LocalServer::LocalServer(QObject* parent) : QObject(parent) {}

LocalServer::~LocalServer() { close(); }

void LocalServer::close()
{
    if (descriptor_ < 0)
        return;
    // The notifier goes before the descriptor is closed, as the system may give the same number to
    // another file.
    delete accepting_;
    accepting_ = nullptr;
    ::close(descriptor_);
    descriptor_ = -1;
    if (!path_.isEmpty())
        ::unlink(path_.constData());
    path_.clear();
}

bool LocalServer::listen(const QString& path)
{
    if (descriptor_ >= 0)
        return true;
    const QByteArray encoded = QFile::encodeName(path);
    const std::optional<sockaddr_un> address = addressOf(encoded);
    if (!address) {
        error_ = QStringLiteral("the socket's path is too long");
        return false;
    }
    if (!start(newSocket(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address))
        return false;
    // Kept only once bind and listen have succeeded. After a failed listen, close() therefore
    // never unlinks a socket file that belongs to another server.
    path_ = encoded;
    return true;
}

bool LocalServer::listenOnLoopback()
{
    if (descriptor_ >= 0)
        return true;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!start(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0),
               reinterpret_cast<const sockaddr*>(&address), sizeof address))
        return false;
    // The port was bound as 0, which lets the system choose; getsockname reads the chosen one back
    // in network byte order.
    socklen_t size = sizeof address;
    ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    return true;
}

bool LocalServer::start(int descriptor, const sockaddr* address, socklen_t size)
{
    if (descriptor < 0 || ::bind(descriptor, address, size) != 0 || ::listen(descriptor, backlog) != 0) {
        // Read before close() can change it; it holds the error of whichever step failed first,
        // the socket call included.
        error_ = systemText(errno);
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    accepting_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(accepting_, &QSocketNotifier::activated, this, &LocalServer::newConnection);
    return true;
}

LocalConnection* LocalServer::nextPendingConnection()
{
    if (descriptor_ < 0)
        return nullptr;
    const int connection = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return connection < 0 ? nullptr : new LocalConnection(connection, this);
}

} // namespace keldra
