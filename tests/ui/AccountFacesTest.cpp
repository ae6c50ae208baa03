/*
 * Checks how account pictures are fetched, cached and drawn, using a small HTTP server on the
 * loopback address that sends a fixed reply. The tests load an account's picture through the
 * shared AccountFaces, then compare the server's request count with the faces' picture and loading
 * sets. Because that object is shared by the whole run, what one test caches is still there for
 * the next. The last test also reads pixels of the menu image, with a picture and without one.
 */
#include "auth/AccountPicture.h"
#include "support/RunTask.h"
#include "ui/Appearance.h"
#include "window/views/AccountFaces.h"
#include "window/views/MacShellColors.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;

// Answers every request on 127.0.0.1 with one fixed reply and counts the requests.
class PictureServer {
public:
    PictureServer(int status, QByteArray body) : status_(status), body_(std::move(body))
    {
        // No port is given, so the system picks a free one, and url() has to ask the server for
        // it.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                answer(socket);
        });
    }

    // Each test uses its own address: the cache lives for the whole run.
    QString url(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2.png").arg(server_.serverPort()).arg(name);
    }
    int requests() const { return requests_; }

private:
    void answer(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request can arrive in pieces. They are gathered per socket until the blank line
            // that ends the headers, so a request split in two is answered and counted once.
            received_[socket] += socket->readAll();
            if (!received_[socket].contains("\r\n\r\n"))
                return;
            ++requests_;
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status_) + " Reply\r\nContent-Type: image/png\r\n"
                          + "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
            // Qt sends what is still waiting to be written before it closes the socket, so the
            // reply is not cut short.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server_;
    int status_;
    QByteArray body_;
    int requests_ = 0;
    std::map<QTcpSocket*, QByteArray> received_;
};

QByteArray greenPNG(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The name doubles as the key, so two names make two accounts even when they share a picture
// address.
Account accountWith(std::optional<QString> picture, const QString& name = QStringLiteral("Ada Lovelace"))
{
    Account account;
    account.key = name;
    account.name = name;
    account.picture = std::move(picture);
    return account;
}

class AccountFacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both settings are global and would leak into later tests, so TearDown puts them back.
        // The appearance is pinned to keep the drawn colours from depending on the desktop.
        AccountPicture::allowLoopbackHTTPForTesting(true);
        Appearance::shared().setOverride(false);
    }
    void TearDown() override
    {
        AccountPicture::allowLoopbackHTTPForTesting(false);
        Appearance::shared().setOverride(std::nullopt);
    }

    AccountFaces& faces = AccountFaces::shared();
};

TEST_F(AccountFacesTest, OnlyWebAddressesAreFetched)
{
    PictureServer server(200, greenPNG(10, 10));
    const QString upper = server.url(QStringLiteral("upper")).replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
    runTask(faces.load(accountWith(upper)));
    EXPECT_EQ(server.requests(), 1) << "the scheme is compared in lower case";
    // The picture is stored under the address as the account gave it, capitals included.
    EXPECT_TRUE(faces.pictures().contains(upper));

    // The last address starts with "localhost" but names another host, so allowing loopback must
    // not let it through by its prefix.
    const QString refused[] = {QStringLiteral("file:///etc/hostname"), QStringLiteral("data:image/png;base64,AAAA"),
                               QStringLiteral("not a url"), QStringLiteral("ftp://127.0.0.1/a.png"),
                               QStringLiteral("http://localhost.invalid/a.png")};
    for (const QString& picture : refused) {
        SCOPED_TRACE(picture.toStdString());
        runTask(faces.load(accountWith(picture)));
        EXPECT_FALSE(faces.pictures().contains(picture));
        // A refused address must not stay marked as loading either.
        EXPECT_TRUE(faces.loading().empty());
    }
    runTask(faces.load(accountWith(std::nullopt)));
    EXPECT_EQ(server.requests(), 1);

    AccountPicture::allowLoopbackHTTPForTesting(false);
    // A new name is needed here, since an address already in the cache would cause no request
    // whatever the setting.
    const QString plain = server.url(QStringLiteral("plain"));
    runTask(faces.load(accountWith(plain)));
    EXPECT_EQ(server.requests(), 1) << "plain http is never fetched outside tests";
}

TEST_F(AccountFacesTest, AFailedReplyLeavesNoPicture)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    };
    // Two of the bodies begin with a real picture, so decoding alone would not reject them: the
    // 404 must fail by its status, and the large one by its size, which exceeds maximumBytes by
    // the length of the PNG.
    const Case cases[] = {
        {"not found", 404, greenPNG(10, 10)},
        {"not a picture", 200, QByteArray("<html>no</html>")},
        {"larger than allowed", 200, greenPNG(10, 10) + QByteArray(AccountPicture::maximumBytes, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureServer server(c.status, c.body);
        // The case's name becomes its address, "not found" giving "not-found", so no case can meet
        // another's result.
        const QString address = server.url(QLatin1String(c.name).toString().replace(u' ', u'-'));
        runTask(faces.load(accountWith(address)));
        // One request also means that a failed reply is not tried again within the load.
        EXPECT_EQ(server.requests(), 1);
        EXPECT_FALSE(faces.pictures().contains(address));
        EXPECT_TRUE(faces.loading().empty());
    }
}

TEST_F(AccountFacesTest, TwoAccountsSharingAnAddressDownloadItOnce)
{
    PictureServer server(200, greenPNG(40, 20));
    const QString address = server.url(QStringLiteral("shared"));
    // The first load is started but not yet run to its end, so its address is already marked as
    // loading when the second account asks for it.
    auto first = faces.load(accountWith(address, QStringLiteral("One")));
    EXPECT_TRUE(faces.loading().contains(address));
    runTask(faces.load(accountWith(address, QStringLiteral("Two"))));
    runTask(std::move(first));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(faces.loading().empty());
    ASSERT_TRUE(faces.pictures().contains(address));
    // With the download finished, this load is answered from the cache and the count stays at 1.
    runTask(faces.load(accountWith(address)));
    EXPECT_EQ(server.requests(), 1);

    // The picture covers the menu image's circle; without one the initials sit on a tinted circle.
    const QImage face = faces.menuImage(accountWith(address)).toImage();
    EXPECT_EQ(face.size(), QSize(22, 22));
    // The 40 by 20 picture fills the square image's centre, while the corner outside the circle
    // stays clear.
    EXPECT_EQ(face.pixelColor(11, 11), QColor(Qt::green));
    EXPECT_EQ(face.pixelColor(0, 0).alpha(), 0);
    const QImage initials = faces.menuImage(accountWith(std::nullopt)).toImage();
    // The point near the top of the circle is meant to lie above the initials, so it reads the
    // tint alone: present, but faint, with an alpha from 1 to 79.
    const QColor tint = initials.pixelColor(11, 2);
    EXPECT_GT(tint.alpha(), 0);
    EXPECT_LT(tint.alpha(), 80);
}

} // namespace
} // namespace keldra
