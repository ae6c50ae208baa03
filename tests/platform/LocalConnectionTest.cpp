#include "platform/LocalConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace keldra {
namespace {

bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

class LocalConnectionTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("test.socket")); }

    // A listening server and one connection to it, from both ends.
    void connectPair()
    {
        ASSERT_TRUE(server.listen(path())) << server.errorString().toStdString();
        client = LocalConnection::connectTo(path(), std::chrono::seconds(1));
        ASSERT_TRUE(client);
        ASSERT_TRUE(waitUntil([&] { return (accepted = server.nextPendingConnection()) != nullptr; }));
    }

    QTemporaryDir folder;
    LocalServer server;
    std::unique_ptr<LocalConnection> client;
    LocalConnection* accepted = nullptr;
};

TEST_F(LocalConnectionTest, TellsAMissingServerFromOneThatIsGone)
{
    LocalConnection::ConnectError error = LocalConnection::ConnectError::none;
    EXPECT_FALSE(LocalConnection::connectTo(path(), std::chrono::milliseconds(100), &error));
    EXPECT_EQ(error, LocalConnection::ConnectError::notFound);

    // The socket file of a server that went without removing it, as after a crash.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path());
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    const int crashed = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(crashed, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(crashed);
    QString reason;
    EXPECT_FALSE(LocalConnection::connectTo(path(), std::chrono::milliseconds(100), &error, &reason));
    EXPECT_EQ(error, LocalConnection::ConnectError::refused);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(server.listen(path())); // the file is still there

    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(server.listen(path()));
    EXPECT_TRUE(LocalConnection::connectTo(path(), std::chrono::milliseconds(100), &error));
    EXPECT_EQ(error, LocalConnection::ConnectError::none);
}

// The server's socket file goes with it.
TEST_F(LocalConnectionTest, RemovesItsSocketFileWhenItGoes)
{
    {
        LocalServer going;
        ASSERT_TRUE(going.listen(path()));
        EXPECT_TRUE(QFile::exists(path()));
    }
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(LocalConnectionTest, RefusesAPathTooLongForASocket)
{
    const QString tooLong = folder.filePath(QString(120, u'x'));
    LocalServer longServer;
    EXPECT_FALSE(longServer.listen(tooLong));
    EXPECT_FALSE(longServer.errorString().isEmpty());
    LocalConnection::ConnectError error = LocalConnection::ConnectError::none;
    EXPECT_FALSE(LocalConnection::connectTo(tooLong, std::chrono::milliseconds(100), &error));
    EXPECT_EQ(error, LocalConnection::ConnectError::failed);
}

// More than the system's buffers hold: the writer keeps the rest until the reader takes it, and a
// close asked for meanwhile waits for the last byte.
TEST_F(LocalConnectionTest, WritesEverythingBeforeItCloses)
{
    connectPair();
    QByteArray sent(4 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 31 % 251);
    accepted->write(sent);
    accepted->disconnectFromPeer();
    EXPECT_TRUE(accepted->isConnected());

    QByteArray received;
    ASSERT_TRUE(waitUntil([&] {
        received += client->read(client->bytesAvailable());
        return !client->isConnected();
    }));
    received += client->read(client->bytesAvailable());
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    EXPECT_FALSE(accepted->isConnected());
}

// Past the limit nothing more is taken from the system until some is read.
TEST_F(LocalConnectionTest, KeepsNoMoreThanItsReadLimit)
{
    connectPair();
    accepted->setReadLimit(10);
    EXPECT_EQ(accepted->peerUser(), client->peerUser());
    client->write(QByteArray(25, 'a'));
    ASSERT_TRUE(waitUntil([&] { return accepted->bytesAvailable() == 10; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(accepted->bytesAvailable(), 10);
    EXPECT_EQ(accepted->read(4), QByteArray(4, 'a'));
    ASSERT_TRUE(waitUntil([&] { return accepted->bytesAvailable() == 10; }));
    EXPECT_EQ(accepted->read(100).size(), 10);
    ASSERT_TRUE(waitUntil([&] { return accepted->bytesAvailable() == 10; }));
    EXPECT_EQ(accepted->read(100).size(), 10);
    ASSERT_TRUE(waitUntil([&] { return accepted->bytesAvailable() == 1; }));

    // The peer's close still leaves what came before it to be read.
    client->abort();
    EXPECT_TRUE(waitUntil([&] { return !accepted->isConnected(); }));
    EXPECT_EQ(accepted->read(100), "a");
}

} // namespace
} // namespace keldra
