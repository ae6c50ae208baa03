/*
 * Gives the unix sockets of notebook sessions their paths in a folder of the current user, and
 * creates, checks and empties that folder. The path methods only build text; prepareAndSweep() is
 * what touches the folder itself. It has to run before any session's sockets exist, since it
 * unlinks sockets in use as readily as stale ones.
 */
#include "sandcell/SocketFolder.h"

#include "sandcell/FileError.h"
#include "sandcell/UnixSockets.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandcell {

namespace {

// The user id keeps users apart under a shared root such as /tmp: user 1000 gets
// "/keldra-nb-1000".
QString socketFolderName()
{
    return QStringLiteral("/keldra-nb-") + QString::number(::getuid());
}

[[noreturn]] void refuseSocketFolder(const QString& path)
{
    throw FileError(FileError::Code::fileWriteNoPermission, path);
}

// Opens the folder without following a link and checks it is a folder of this user, on the
// descriptor itself, so that nothing can be swapped in between the check and the sweep.
int openOwnSocketFolder(const QString& path)
{
    const QByteArray file = path.toUtf8();
    struct stat status {};
    if (::lstat(file.constData(), &status) != 0) {
        if (errno != ENOENT)
            throw UnixSockets::posixError(errno, EIO);
        // EEXIST is accepted because another process may have made the folder since the lstat; the
        // checks on the descriptor below decide whether it will do.
        if (::mkdir(file.constData(), 0700) != 0 && errno != EEXIST)
            throw UnixSockets::posixError(errno, EIO);
    }
    const int fd = ::open(file.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        refuseSocketFolder(path);
    // The mode is not part of the check: a folder of this user with wider permissions is narrowed
    // to 0700 instead of refused.
    if (::fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
        ::close(fd);
        refuseSocketFolder(path);
    }
    ::fchmod(fd, 0700);
    return fd;
}

// Takes over the descriptor: closedir closes it with the listing, and only when fdopendir fails is
// it closed by hand. Returns the names that were removed.
QStringList sweepSocketFolder(int fd)
{
    QStringList removed;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), ::closedir);
    if (!listing) {
        ::close(fd);
        return removed;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Without AT_REMOVEDIR a subfolder cannot be unlinked, so it stays and is left out of the
        // result.
        if (::unlinkat(fd, name.constData(), 0) == 0)
            removed.append(QString::fromUtf8(name));
    }
    return removed;
}

} // namespace

SocketFolder::SocketFolder(const QString& root) : path(root + socketFolderName()) {}

QString SocketFolder::defaultRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStringLiteral("/tmp") : runtime;
}

QString SocketFolder::proxySocket(const QString& session) const
{
    return path + u'/' + session + QStringLiteral("-p.sock");
}

QString SocketFolder::kernelSocket(const QString& session) const
{
    return path + u'/' + session + QStringLiteral("-k.sock");
}

// The port keeps several tunnels of one session apart: session "a" with port 8080 gives
// "a-t8080.sock".
QString SocketFolder::tunnelSocket(const QString& session, qint64 localPort) const
{
    return path + u'/' + session + QStringLiteral("-t") + QString::number(localPort) + QStringLiteral(".sock");
}

// Leaves tunnel sockets alone, since their names need a port; TunnelRelay::stop() unlinks the path
// its relay was given. A file that is already gone is ignored.
void SocketFolder::remove(const QString& session) const
{
    ::unlink(proxySocket(session).toUtf8().constData());
    ::unlink(kernelSocket(session).toUtf8().constData());
}

QStringList SocketFolder::prepareAndSweep() const
{
    return sweepSocketFolder(openOwnSocketFolder(path));
}

} // namespace sandcell
