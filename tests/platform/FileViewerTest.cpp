// Revealing items in the desktop's file manager over a private session bus, and the fallback that
// opens the folder when none answers.

#include "platform/FileViewer.h"
#include "support/RunTask.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The file manager's one call, recorded.
class FakeFileManager : public QDBusVirtualObject {
public:
    // The arguments of each ShowItems call: first the list of file URIs, then the startup id.
    QList<QVariantList> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // On false QtDBus itself answers the caller with an error, so other calls are neither
        // recorded nor left waiting.
        if (message.interface() != u"org.freedesktop.FileManager1" || message.member() != u"ShowItems")
            return false;
        calls.append(message.arguments());
        // The reply matters: a caller that gets none would take the file manager for absent and
        // fall back to opening the folder.
        connection.send(message.createReply());
        return true;
    }
};

class FileViewerTest : public ::testing::Test {
protected:
    FileViewerTest()
    {
        // --print-address=1 writes the bus address to standard output, where it is read below, and
        // --nofork keeps the daemon this very child process, so that kill() reaches it.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~FileViewerTest() override
    {
        // Connections are kept by name for the whole process. Without this the next test would get
        // the old connection back instead of one to its own new daemon.
        QDBusConnection::disconnectFromBus("viewer-caller");
        QDBusConnection::disconnectFromBus("viewer-manager");
        daemon.kill();
        daemon.waitForFinished();
    }

    QDBusConnection caller() const { return QDBusConnection::connectToBus(address, "viewer-caller"); }

    QProcess daemon;
    QString address;
    QList<QUrl> opened;
    FileViewer::OpenFolder open = [this](const QUrl& url) { opened.append(url); };
};

TEST_F(FileViewerTest, TheFileManagerShowsTheItems)
{
    QDBusConnection manager = QDBusConnection::connectToBus(address, "viewer-manager");
    ASSERT_TRUE(manager.isConnected());
    FakeFileManager files;
    // The object comes before the service name, so that whoever sees the name can already call the
    // object.
    ASSERT_TRUE(manager.registerVirtualObject("/org/freedesktop/FileManager1", &files));
    ASSERT_TRUE(manager.registerService("org.freedesktop.FileManager1"));

    FileViewer::revealItems({"/tmp/Keldra/Notebooks/Sales (nb-1)"}, caller(), open);
    ASSERT_TRUE(test::waitUntil([&] { return !files.calls.isEmpty(); }));
    // The path arrives as an encoded file URI: the space becomes %20, while the parentheses stay.
    EXPECT_EQ(files.calls[0][0].toStringList(), QStringList{"file:///tmp/Keldra/Notebooks/Sales%20(nb-1)"});
    EXPECT_EQ(files.calls[0][1].toString(), QString());
    // Gives a mistaken fallback the chance to run before the list is checked for being empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileViewerTest, WithoutAFileManagerTheFolderOpens)
{
    // A bus where nobody answers, and no bus at all.
    FileViewer::revealItems({"/tmp/work"}, caller(), open);
    // The first fallback comes only after the bus has answered, so it is waited for. The one
    // without a bus is checked with no wait, so it has to happen within the call itself.
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    FileViewer::revealItems({"/tmp/other"}, QDBusConnection(QStringLiteral("no-bus")), open);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/work"), QUrl::fromLocalFile("/tmp/other")}));
}

} // namespace
} // namespace keldra
