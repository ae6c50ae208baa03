/*
 * Keeps one program per user by way of a local socket and carries a later start's message to the
 * running one. A start takes a file lock, probes the socket and listens only when nobody answers;
 * one that finds another instance can call handOff, which frames the message, sends it and waits
 * for "ok". On the running side a connection goes from acceptConnections through readMessage,
 * which waits for the whole frame, and decode to deliver, which emits the signals. frame and
 * decode are the two ends of one format and must change together.
 */
#include "SingleInstance.h"

#include "core/Console.h"
#include "core/ServerEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace keldra {

namespace {

constexpr qsizetype headerSize = 4;
constexpr QByteArrayView acknowledgement = "ok";
constexpr QByteArrayView openPrefix = "open ";
constexpr QByteArrayView reopenLine = "reopen";
constexpr QByteArrayView shortcutPrefix = "shortcut ";
constexpr QByteArrayView tokenPrefix = "activation-token ";
constexpr qsizetype maxTokenSize = 4096;

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
}

bool isShortcutName(QByteArrayView name) { return name == "search" || name == "create"; }
constexpr std::chrono::milliseconds startLockTimeout{5000};
constexpr std::chrono::milliseconds startLockRetry{5};
constexpr std::chrono::milliseconds probeTimeout{1000};

void log(QtMsgType level, const QString& text)
{
    printLine(lcPlatform, level, QStringLiteral("[SingleInstance] ") + text);
}

// A directory owned by this user that nobody else may enter; a symbolic link does not count.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    // lstat does not follow a link, so S_ISDIR fails for one. The mask covers group and others:
    // 0700 leaves 0 and passes, 0750 leaves 050 and is refused.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::optional<QString> privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or relative value falls through to the temporary folder. The running instance and a
    // later start both choose here, and meet only when they arrive at the same path.
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    // The shared temporary folder: our own folder in it, refused when someone else made it first.
    const QString fallback = QDir::tempPath() + QStringLiteral("/keldra-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    // Judged by the check alone: mkdir also fails when the folder is already there from an earlier
    // run, which is fine.
    if (isPrivateFolder(fallback))
        return fallback;
    return std::nullopt;
}

// Held for the check and the listen of one start: an advisory lock on a file of its own, which
// the system drops with the process, so a crash leaves nothing stale, and which costs no flush to
// the disk. The file goes when the lock does; a start that locked a file another had just removed
// takes the new one instead.
class StartLock {
public:
    explicit StartLock(QString path) : path_(QFile::encodeName(path)) {}
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    ~StartLock()
    {
        // A start that never got the lock must not remove the file of the one that holds it. When
        // held, unlinking before closing means the name goes while the lock still stands; the
        // other way round, this could delete a file another start had just locked.
        if (fd_ < 0)
            return;
        ::unlink(path_.constData());
        ::close(fd_);
    }

    bool tryLock(std::chrono::milliseconds timeout)
    {
        const QDeadlineTimer deadline(timeout);
        for (;;) {
            // Opened afresh on each round, because the file behind the name may have been
            // replaced. O_CLOEXEC keeps the descriptor, and with it the lock, out of programs
            // started later.
            const int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                return false;
            const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            const bool busy = locked || errno == EWOULDBLOCK || errno == EINTR;
            if (locked && isTheFileAt(fd)) {
                fd_ = fd;
                return true;
            }
            ::close(fd);
            if (!busy || deadline.hasExpired())
                return false;
            if (!locked)
                std::this_thread::sleep_for(startLockRetry);
        }
    }

private:
    bool isTheFileAt(int fd) const
    {
        // Same device and inode means the name still leads to the locked file. Without this, one
        // start could hold the lock of a file already unlinked while a second locks a new file of
        // that name.
        struct stat held {};
        struct stat named {};
        return ::fstat(fd, &held) == 0 && ::lstat(path_.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino;
    }

    QByteArray path_;
    int fd_ = -1;
};

// The folder already keeps other users out; this also holds where it does not.
bool isFromThisUser(const LocalConnection& socket)
{
    return socket.peerUser() == ::getuid();
}

QByteArray frame(const SingleInstance::Message& message)
{
    QByteArrayList lines;
    if (message.shortcut) {
        lines.append(shortcutPrefix.toByteArray() + message.shortcut->toUtf8());
        if (!message.activationToken.isEmpty())
            lines.append(tokenPrefix.toByteArray() + message.activationToken.toLatin1());
    } else if (message.urls.isEmpty())
        lines.append(reopenLine.toByteArray());
    for (const WrittenURL& url : message.urls)
        lines.append(openPrefix.toByteArray() + url.text().toUtf8());
    const QByteArray payload = lines.join('\n');
    QByteArray framed(headerSize, Qt::Uninitialized);
    // "reopen" gives the length 6, sent as 00 00 00 06, and a frame of 10 bytes.
    qToBigEndian<quint32>(quint32(payload.size()), framed.data());
    return framed + payload;
}

// "shortcut <name>", then an optional "activation-token <token>".
std::optional<SingleInstance::Message> decodeShortcut(const QByteArray& payload)
{
    const QList<QByteArray> lines = payload.split('\n');
    const QByteArrayView name = QByteArrayView(lines[0]).sliced(shortcutPrefix.size());
    if (!isShortcutName(name) || lines.size() > 2)
        return std::nullopt;
    SingleInstance::Message message{{}, QString::fromLatin1(name)};
    if (lines.size() == 1)
        return message;
    // The min keeps the slice in range when the line is shorter than the prefix; such a line then
    // fails startsWith. "activation-token abc" gives "abc".
    const QByteArrayView token = QByteArrayView(lines[1]).sliced(std::min(lines[1].size(), tokenPrefix.size()));
    if (!lines[1].startsWith(tokenPrefix) || !SingleInstance::isActivationToken(token))
        return std::nullopt;
    message.activationToken = QString::fromLatin1(token);
    return message;
}

std::optional<SingleInstance::Message> decode(const QByteArray& payload)
{
    if (payload == reopenLine)
        return SingleInstance::Message{};
    if (payload.startsWith(shortcutPrefix))
        return decodeShortcut(payload);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(payload);
    if (decoder.hasError())
        return std::nullopt;
    SingleInstance::Message message;
    // All or nothing: one line that is not a valid "open" address refuses the whole message.
    for (const QString& line : text.split(u'\n')) {
        if (!line.startsWith(QLatin1StringView(openPrefix)))
            return std::nullopt;
        const WrittenURL url(line.mid(openPrefix.size()));
        if (!url.isValid())
            return std::nullopt;
        message.urls.append(url);
    }
    return message;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent)
{
    connect(&server_, &LocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() = default;

std::optional<QString> SingleInstance::serverName()
{
    const auto folder = privateRuntimeFolder();
    if (!folder)
        return std::nullopt;
    return *folder + QStringLiteral("/keldra.socket");
}

SingleInstance::Start SingleInstance::start()
{
    if (server_.isListening())
        return Start::listening;
    const auto name = serverName();
    if (!name) {
        log(QtWarningMsg, QStringLiteral("No private runtime folder for the instance socket"));
        return Start::failed;
    }
    // Two starts at the same moment must not both find nobody and replace each other's socket.
    StartLock lock(*name + QStringLiteral(".lock"));
    if (!lock.tryLock(startLockTimeout)) {
        log(QtWarningMsg, QStringLiteral("Another start holds the instance lock"));
        return Start::failed;
    }
    LocalConnection::ConnectError probeError = LocalConnection::ConnectError::none;
    QString probeReason;
    if (LocalConnection::connectTo(*name, probeTimeout, &probeError, &probeReason))
        return Start::anotherInstanceRuns;
    // Refused means the file exists with no listener, and it must go before listen can bind the
    // name. notFound needs no removal; any other error might hide a live instance, so nothing is
    // touched.
    if (probeError == LocalConnection::ConnectError::refused) {
        log(QtInfoMsg, QStringLiteral("Replacing the socket of an instance that is gone"));
        QFile::remove(*name);
    } else if (probeError != LocalConnection::ConnectError::notFound) {
        log(QtWarningMsg, QStringLiteral("Could not reach the instance socket: ") + probeReason);
        return Start::failed;
    }
    if (!server_.listen(*name)) {
        log(QtWarningMsg, QStringLiteral("Could not listen on the instance socket: ") + server_.errorString());
        return Start::failed;
    }
    // The private folder keeps others out; the socket's own mode says so too.
    ::chmod(QFile::encodeName(*name).constData(), S_IRUSR | S_IWUSR);
    return Start::listening;
}

bool SingleInstance::isActivationToken(QByteArrayView token)
{
    return !token.isEmpty() && token.size() <= maxTokenSize &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

QCoro::Task<bool> SingleInstance::handOff(Message message, std::chrono::milliseconds timeout)
{
    const auto name = serverName();
    if (!name)
        co_return false;
    const QDeadlineTimer deadline(timeout);
    const Answer answer = co_await send(*name, frame(message), deadline);
    // Only a close without an answer suggests a refused token line; a timeout is not retried. The
    // second send gets what the first left of the deadline, so both fit in one timeout.
    if (answer != Answer::closed || message.activationToken.isEmpty())
        co_return answer == Answer::taken;
    message.activationToken.clear();
    co_return co_await send(*name, frame(message), deadline) == Answer::taken;
}

QCoro::Task<SingleInstance::Answer> SingleInstance::send(QString name, QByteArray framed, QDeadlineTimer deadline)
{
    // A local connection is decided at once; nobody listening must not cost the timeout.
    const std::unique_ptr<LocalConnection> socket = LocalConnection::connectTo(name, remaining(deadline));
    if (!socket)
        co_return Answer::none;
    socket->write(framed);
    // Bytes are checked before the connection: the running side closes right after answering, and
    // an "ok" followed by the close still counts.
    while (socket->bytesAvailable() < acknowledgement.size()) {
        if (!socket->isConnected())
            co_return Answer::closed;
        if (deadline.hasExpired())
            co_return Answer::none;
        co_await socket->waitForActivity(remaining(deadline));
    }
    co_return socket->read(acknowledgement.size()) == acknowledgement ? Answer::taken : Answer::none;
}

void SingleInstance::acceptConnections()
{
    while (LocalConnection* socket = server_.nextPendingConnection()) {
        connect(socket, &LocalConnection::disconnected, socket, &QObject::deleteLater);
        if (!isFromThisUser(*socket)) {
            drop(socket, QStringLiteral("another user"));
            continue;
        }
        // Enough to see that a message runs past its frame; the rest stays unread.
        socket->setReadLimit(headerSize + maxMessageSize + 1);
        // The timer belongs to the socket and goes with it. It is started once and not restarted
        // by arriving bytes, so a slow trickle gains no extra time.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            if (socket->isConnected())
                drop(socket, QStringLiteral("no message in time"));
        });
        connect(socket, &LocalConnection::readyRead, this, [this, socket] { readMessage(socket); });
        deadline->start(clientTimeout_);
        // Bytes that came before readyRead was connected may raise no further signal.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(LocalConnection* socket)
{
    if (!socket->isConnected() || socket->bytesAvailable() < headerSize)
        return;
    // Peeks, so the header stays in place until the frame is whole and each call starts afresh.
    // With length 6 the frame is 10 bytes: 8 available return and wait, 11 are dropped.
    const quint32 length = qFromBigEndian<quint32>(socket->peek(headerSize).constData());
    if (length == 0 || length > maxMessageSize)
        return drop(socket, QStringLiteral("a message of the wrong size"));
    const qint64 frameSize = headerSize + qint64(length);
    if (socket->bytesAvailable() < frameSize)
        return;
    if (socket->bytesAvailable() > frameSize)
        return drop(socket, QStringLiteral("bytes past the message"));
    socket->read(headerSize);
    const QByteArray payload = socket->read(length);
    // A newline separates lines, so 15 of them are the 16 addresses allowed and 16 are one too
    // many.
    if (payload.count('\n') >= maxURLs)
        return drop(socket, QStringLiteral("too many addresses"));
    const auto message = decode(payload);
    if (!message)
        return drop(socket, QStringLiteral("a malformed message"));
    // Answered before delivery, so the later start does not wait for the signal handlers. "ok"
    // says the message was well formed; deliver may still ignore an address in it.
    socket->write(acknowledgement);
    socket->disconnectFromPeer();
    deliver(*message);
}

void SingleInstance::drop(LocalConnection* socket, const QString& reason)
{
    log(QtWarningMsg, QStringLiteral("Dropped a connection: ") + reason);
    socket->abort();
    // deleteLater because the call may come from the socket's own signal, where deleting it
    // outright would pull it from under its emitter. A second deleteLater through disconnected
    // does no harm.
    socket->deleteLater();
}

// Addresses from outside may carry sign-in codes: no log line shows more than the host.
void SingleInstance::deliver(Message message)
{
    if (message.shortcut) {
        log(QtInfoMsg, QStringLiteral("Shortcut \"%1\" pressed").arg(*message.shortcut));
        emit shortcutReceived(*message.shortcut, message.activationToken);
        return;
    }
    if (message.urls.isEmpty()) {
        log(QtInfoMsg, QStringLiteral("Reopen requested"));
        emit reopenRequested();
        return;
    }
    // Turns null if a urlReceived handler deletes this object; the loop then stops before it
    // touches it again.
    const QPointer<SingleInstance> self(this);
    for (const WrittenURL& url : message.urls) {
        if (!self)
            return;
        if (url.scheme().compare(server_environment::oauthCallbackScheme(), Qt::CaseInsensitive) != 0) {
            log(QtWarningMsg, QStringLiteral("Ignored an address that is not one of this program's links"));
            continue;
        }
        log(QtInfoMsg, QStringLiteral("Received a link for \"%1\"").arg(url.host()));
        emit urlReceived(url);
    }
}

} // namespace keldra
