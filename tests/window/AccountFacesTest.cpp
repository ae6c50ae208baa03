/*
 * Tests which addresses AccountFaces fetches, which response bodies become pictures, and how the
 * menu image is drawn. A local server counts the requests, which shows whether a load went to the
 * network at all. Each load is a task run to its end with runTask; pictures() and loading(), both
 * looked up by address, then tell the outcome. The faces object is shared, so what one load keeps
 * is there for the next.
 */
#include "auth/AccountPicture.h"
#include "support/LoopbackPictureFixture.h"
#include "support/PictureServer.h"
#include "support/RunTask.h"
#include "ui/MacShellColors.h"
#include "window/views/AccountFaces.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::PictureServer;
using test::runTask;

// One solid colour, so a single sampled pixel tells whether the picture was drawn. The buffer has
// to be open for writing before the image is saved into it.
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

class AccountFacesTest : public test::LoopbackPictureFixture {
protected:
    AccountFaces& faces = AccountFaces::shared();
};

TEST_F(AccountFacesTest, OnlyWebAddressesAreFetched)
{
    PictureServer server(200, greenPNG(10, 10));
    // Only the scheme changes case. The picture is kept under the address exactly as the account
    // gives it, so the lookup below uses this same string.
    const QString upper = server.url(QStringLiteral("upper")).replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
    runTask(faces.load(accountWith(upper)));
    EXPECT_EQ(server.requests(), 1) << "the scheme is compared in lower case";
    EXPECT_TRUE(faces.pictures().contains(upper));

    // A local file, inline data, text without a scheme, another scheme, and a plain http host that
    // merely begins with "localhost". The last would slip past a check that looked only at the
    // start of the host name.
    const QString refused[] = {QStringLiteral("file:///etc/hostname"), QStringLiteral("data:image/png;base64,AAAA"),
                               QStringLiteral("not a url"), QStringLiteral("ftp://127.0.0.1/a.png"),
                               QStringLiteral("http://localhost.invalid/a.png")};
    for (const QString& picture : refused) {
        SCOPED_TRACE(picture.toStdString());
        runTask(faces.load(accountWith(picture)));
        EXPECT_FALSE(faces.pictures().contains(picture));
        EXPECT_TRUE(faces.loading().empty());
    }
    runTask(faces.load(accountWith(std::nullopt)));
    // Still the one request from the upper-case address, so an account without a picture asked for
    // nothing.
    EXPECT_EQ(server.requests(), 1);

    // Comes last, because the loads above need loopback http allowed. The server is still up, so
    // an unchanged count means that no request was sent.
    AccountPicture::allowLoopbackHTTPForTesting(false);
    const QString plain = server.url(QStringLiteral("plain"));
    runTask(faces.load(accountWith(plain)));
    EXPECT_EQ(server.requests(), 1) << "plain http is never fetched outside tests";
}

// The body decides, whatever the status: a server's placeholder picture under a 404 is shown.
TEST_F(AccountFacesTest, WhateverTheStatusTheBodyMakesThePictureOrNone)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool picture;
    };
    // The oversized body is a valid PNG followed by maximumBytes zeros. It exceeds the limit by
    // the length of the PNG, and its start is the same picture that passes in the first case.
    const Case cases[] = {
        {"found", 200, greenPNG(10, 10), true},
        {"not found with a picture", 404, greenPNG(10, 10), true},
        {"failing with a picture", 500, greenPNG(10, 10), true},
        {"not found", 404, QByteArray("<html>no</html>"), false},
        {"not a picture", 200, QByteArray("<html>no</html>"), false},
        {"larger than allowed", 200, greenPNG(10, 10) + QByteArray(AccountPicture::maximumBytes, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureServer server(c.status, c.body);
        // Turns the name into a path, "not a picture" into "not-a-picture", so each case has an
        // address of its own and a picture kept for one cannot answer for another.
        const QString address = server.url(QLatin1String(c.name).toString().replace(u' ', u'-'));
        runTask(faces.load(accountWith(address)));
        EXPECT_EQ(server.requests(), 1);
        EXPECT_EQ(faces.pictures().contains(address), c.picture);
        EXPECT_TRUE(faces.loading().empty());
    }
}

TEST_F(AccountFacesTest, TwoAccountsSharingAnAddressDownloadItOnce)
{
    PictureServer server(200, greenPNG(40, 20));
    const QString address = server.url(QStringLiteral("shared"));
    // Not run to its end yet, but the address already counts as loading, so the second account's
    // load meets a download under way.
    auto first = faces.load(accountWith(address, QStringLiteral("One")));
    EXPECT_TRUE(faces.loading().contains(address));
    runTask(faces.load(accountWith(address, QStringLiteral("Two"))));
    runTask(std::move(first));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(faces.loading().empty());
    ASSERT_TRUE(faces.pictures().contains(address));
    runTask(faces.load(accountWith(address)));
    // The third load finds the picture already kept, so the count does not move.
    EXPECT_EQ(server.requests(), 1);

    // The picture covers the menu image's circle; without one the initials sit on a tinted circle.
    const QImage face = faces.menuImage(accountWith(address)).toImage();
    EXPECT_EQ(face.size(), QSize(22, 22));
    EXPECT_EQ(face.pixelColor(11, 11), QColor(Qt::green));
    // The corner lies about 15.5 pixels from the centre, outside a circle of radius 11, so it must
    // stay fully transparent.
    EXPECT_EQ(face.pixelColor(0, 0).alpha(), 0);
    const QImage initials = faces.menuImage(accountWith(std::nullopt)).toImage();
    // Nine pixels above the centre is inside the circle but near its top edge, away from the
    // initials in the middle, so this samples the tint alone. Its alpha must be faint: above 0 and
    // below 80 of 255.
    const QColor tint = initials.pixelColor(11, 2);
    EXPECT_GT(tint.alpha(), 0);
    EXPECT_LT(tint.alpha(), 80);
}

} // namespace
} // namespace keldra
