/*
 * Exercises the Unix socket calls against real files in temporary folders, then SocketFolder,
 * which names the sockets of a session and sweeps leftovers from their folder. The socket tests
 * look at errno values through errorOf, at file modes and at open descriptors. The folder tests
 * depend on one fact throughout: closing a listener leaves its file on disk, which is how they
 * make the stale sockets that listen() replaces and the sweep removes.
 */
#include "PosixErrors.h"
#include "support/FileModes.h"

#include <sandcell/FileError.h>
#include <sandcell/SocketFolder.h>
#include <sandcell/UnixSockets.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sandcell;
using sandcell::test::errorOf;

namespace {

// The iterator's own descriptor is counted too, so a single number means little; compare two
// calls.
int openDescriptorCount()
{
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

// A path of exactly the length asked for, in a fresh folder of /tmp.
QString socketPathOfLength(const QTemporaryDir& folder, int length)
{
    // The folder name takes 16 characters and "/s" two more, so a length of 103 adds 85 times x.
    // The fixed template under /tmp keeps this independent of how long the system's temporary path
    // is.
    QString path = folder.path() + QStringLiteral("/s");
    path += QString(length - path.size(), u'x');
    return path;
}

} // namespace

TEST(UnixSockets, PathLengthLimitLeavesNoDescriptorOpen)
{
    QTemporaryDir folder(QStringLiteral("/tmp/sock-XXXXXX"));
    // 103 is the longest path accepted and 104 the first refused, a little below the 108 bytes
    // Linux has room for.
    const int listening = UnixSockets::listen(socketPathOfLength(folder, 103), 4);
    EXPECT_GE(listening, 0);
    ::close(listening);

    // Taken after the listener is closed, so a descriptor leaked by either refused call would show
    // as a difference.
    const int before = openDescriptorCount();
    EXPECT_EQ(errorOf([&] { UnixSockets::listen(socketPathOfLength(folder, 104), 4); }), ENAMETOOLONG);
    EXPECT_EQ(errorOf([&] { UnixSockets::connect(socketPathOfLength(folder, 104)); }), ENAMETOOLONG);
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(UnixSockets, ListenReplacesAStaleSocketWithAPrivateOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("k.sock"));
    // Leaves a socket file with nobody listening, on which a plain bind would fail as the address
    // is in use. Opening its mode to 0666 makes sure the 0600 below comes from the new socket and
    // not from the old file.
    const int stale = UnixSockets::listen(path, 4);
    ::close(stale);
    ::chmod(QFile::encodeName(path).constData(), 0666);

    const int fresh = UnixSockets::listen(path, 4);
    EXPECT_EQ(keldra::test::modeOf(path), 0600);
    const int client = UnixSockets::connect(path);
    EXPECT_GE(client, 0);
    ::close(client);
    ::close(fresh);
}

TEST(UnixSockets, ConnectTellsAMissingFileFromAGoneListener)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("k.sock"));
    EXPECT_EQ(errorOf([&] { UnixSockets::connect(path); }), ENOENT);
    ::close(UnixSockets::listen(path, 4));
    // The file exists but nothing listens, so the error differs from the one for no file at all; a
    // caller can tell "not started yet" from "has ended".
    EXPECT_EQ(errorOf([&] { UnixSockets::connect(path); }), ECONNREFUSED);
}

TEST(UnixSockets, WritesWholeBuffersAndFailsWithoutASignalOnceThePeerHasGone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("k.sock"));
    const int listening = UnixSockets::listen(path, 4);
    // The connection completes in the listener's queue, so one thread can connect first and accept
    // afterwards.
    const int client = UnixSockets::connect(path);
    const int peer = ::accept(listening, nullptr, nullptr);

    // An empty buffer must return without an error or a wait.
    UnixSockets::writeAll(client, QByteArray());
    const QByteArray big(1 << 20, 'x');
    // 1 MiB is more than the socket normally buffers, so writeAll would block for good without a
    // reader running beside it. The reader also drains everything, leaving no unread data when the
    // peer is closed.
    std::thread reader([peer, &big] {
        QByteArray got(big.size(), '\0');
        qsizetype have = 0;
        while (have < big.size()) {
            const ssize_t count = ::read(peer, got.data() + have, static_cast<std::size_t>(big.size() - have));
            ASSERT_GT(count, 0);
            have += count;
        }
        EXPECT_EQ(got, big);
    });
    UnixSockets::writeAll(client, big);
    reader.join();

    ::close(peer);
    // The process keeps SIGPIPE's default here: a signal would end the test.
    int error = 0;
    // Stops at the first error and tolerates a few writes that still succeed, but gives up after
    // ten, leaving error at 0 and failing the check.
    for (int i = 0; i < 10 && error == 0; ++i)
        error = errorOf([&] { UnixSockets::writeAll(client, "after"); });
    EXPECT_EQ(error, EPIPE);
    ::close(client);
    ::close(listening);
}

TEST(SocketFolder, NamesTheSessionsSockets)
{
    const SocketFolder folder(QStringLiteral("/tmp"));
    // The user id in the name keeps users who share /tmp apart.
    const QString base = QStringLiteral("/tmp/keldra-nb-") + QString::number(::getuid());
    EXPECT_EQ(folder.path, base);
    EXPECT_EQ(folder.proxySocket(QStringLiteral("s1")), base + QStringLiteral("/s1-p.sock"));
    EXPECT_EQ(folder.kernelSocket(QStringLiteral("s1")), base + QStringLiteral("/s1-k.sock"));
    EXPECT_EQ(folder.tunnelSocket(QStringLiteral("s1"), 5432), base + QStringLiteral("/s1-t5432.sock"));
}

TEST(SocketFolder, DefaultRootIsTheUsersRuntimeFolder)
{
    // A null value means the variable was not set, and then the unset state left at the end is
    // already the right one. Restoring matters because other tests run in this process.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(SocketFolder::defaultRoot(), QStringLiteral("/run/user/4242"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SocketFolder::defaultRoot(), QStringLiteral("/tmp"));
    if (!saved.isNull())
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SocketFolder, SweepCreatesThenEmptiesItsOwnFolder)
{
    QTemporaryDir root;
    const SocketFolder folder(root.path());
    // The first call finds no folder, creates it and has nothing to report.
    EXPECT_TRUE(folder.prepareAndSweep().isEmpty());
    EXPECT_EQ(keldra::test::modeOf(folder.path), 0700);

    ::close(UnixSockets::listen(folder.kernelSocket(QStringLiteral("a")), 4));
    ::close(UnixSockets::listen(folder.proxySocket(QStringLiteral("a")), 4));
    // A directory among the sockets must survive the sweep, and the mode widened to 0755 must be
    // narrowed to 0700 again.
    QDir(folder.path).mkdir(QStringLiteral("kept"));
    ::chmod(QFile::encodeName(folder.path).constData(), 0755);

    QStringList removed = folder.prepareAndSweep();
    // Directory listings come in no promised order, so the names are sorted before comparing.
    removed.sort();
    EXPECT_EQ(removed, (QStringList{QStringLiteral("a-k.sock"), QStringLiteral("a-p.sock")}));
    EXPECT_TRUE(QDir(folder.path).exists(QStringLiteral("kept")));
    EXPECT_EQ(keldra::test::modeOf(folder.path), 0700);

    // The sockets of this session are already gone; removing them again must not throw.
    folder.remove(QStringLiteral("a"));
}

TEST(SocketFolder, RefusesWhatIsNotAFolderOfThisUser)
{
    QTemporaryDir root;
    const SocketFolder folder(root.path());
    const QString target = root.filePath(QStringLiteral("elsewhere"));
    QDir().mkdir(target);
    // Named like a socket so that a sweep following the link below would have something to delete.
    QFile victim(target + QStringLiteral("/victim.sock"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();

    // True only for the expected code with the folder's own path. A sweep that succeeds gives
    // false, and any other exception leaves the test.
    const auto refused = [&folder] {
        try {
            folder.prepareAndSweep();
        } catch (const FileError& error) {
            return error.code() == FileError::Code::fileWriteNoPermission && error.path() == folder.path;
        }
        return false;
    };

    QFile plain(folder.path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_TRUE(refused());
    QFile::remove(folder.path);

    // A link to a folder of ours is refused too: the sweep would empty the link's target.
    ASSERT_TRUE(QFile::link(target, folder.path));
    EXPECT_TRUE(refused());
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/victim.sock")));
    // Removes the link itself, not the folder it points to, which frees the name for the next
    // case.
    QFile::remove(folder.path);

    // Giving a folder to another user needs root, so other users skip this case. Root could write
    // there anyway, so the refusal has to come from comparing the owner.
    if (::getuid() == 0) {
        QDir().mkdir(folder.path);
        ASSERT_EQ(::chown(QFile::encodeName(folder.path).constData(), 4242, 4242), 0);
        EXPECT_TRUE(refused());
    }
}
