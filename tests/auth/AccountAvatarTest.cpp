#include "auth/AccountPicture.h"
#include "auth/views/AccountAvatar.h"
#include "auth/views/ServerBadge.h"
#include "support/FaultServer.h"
#include "support/LoopbackPictureFixture.h"
#include "support/PictureServer.h"
#include "support/RunTask.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::PictureServer;
using test::waitUntil;

// 300 by 100: red, green and blue thirds. Filling a square disc shows only the green third.
QByteArray widePNG()
{
    QImage image(300, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, Qt::red);
    painter.fillRect(100, 0, 100, 100, Qt::green);
    painter.fillRect(200, 0, 100, 100, Qt::blue);
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

class AccountAvatarTest : public test::LoopbackPictureFixture {
protected:
    // Loads the picture and waits for the load to end; false when no load started.
    static bool load(AccountAvatar& avatar, const QString& picture)
    {
        bool finished = false;
        QObject::connect(&avatar, &AccountAvatar::loadFinished, [&] { finished = true; });
        avatar.setPicture(picture);
        if (!avatar.isLoading())
            return false;
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        return true;
    }

    // Above the initials, inside the disc.
    static QColor fill(AccountAvatar& avatar) { return rendered(avatar).pixelColor(18, 3); }
};

TEST_F(AccountAvatarTest, WithoutALoadableAddressNoLoadStarts)
{
    const QString pictures[] = {QString(), QStringLiteral("not a url"), QStringLiteral("https://"),
                                QStringLiteral("ftp://127.0.0.1/a.png"), QStringLiteral("http://example.com/a.png"),
                                QStringLiteral("file:///etc/hostname")};
    for (const QString& picture : pictures) {
        SCOPED_TRACE(picture.toStdString());
        AccountAvatar avatar(36);
        avatar.setInitials(QStringLiteral("DU"));
        EXPECT_FALSE(load(avatar, picture));
        EXPECT_FALSE(avatar.showsPicture());
        EXPECT_EQ(fill(avatar), QColor(255, 255, 255));
    }
    AccountAvatar avatar(36);
    avatar.setPicture(std::nullopt);
    EXPECT_FALSE(avatar.isLoading());
}

TEST_F(AccountAvatarTest, AFailedLoadKeepsTheInitialsDisc)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"not found", 404, widePNG()},
        {"not a picture", 200, QByteArray("<html>no</html>")},
        {"larger than allowed", 200, widePNG() + QByteArray(AccountPicture::maximumBytes, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureServer server(c.status, c.body);
        AccountAvatar avatar(36);
        ASSERT_TRUE(load(avatar, server.url()));
        EXPECT_FALSE(avatar.showsPicture());
        EXPECT_EQ(fill(avatar), QColor(255, 255, 255));
    }
    AccountAvatar avatar(36);
    ASSERT_TRUE(load(avatar, test::FaultServer::refusedURL().toString() + "/a.png"));
    EXPECT_FALSE(avatar.showsPicture());
}

TEST_F(AccountAvatarTest, AWidePictureFillsTheDiscAndIsCroppedAtTheSides)
{
    PictureServer server(200, widePNG());
    AccountAvatar avatar(36);
    ASSERT_TRUE(load(avatar, server.url()));
    ASSERT_TRUE(avatar.showsPicture());
    const QImage image = rendered(avatar);
    // Letter-boxing would leave the top of the disc empty and show red and blue at its sides.
    for (const QPoint point : {QPoint(18, 18), QPoint(18, 2), QPoint(2, 18), QPoint(33, 18), QPoint(18, 33)}) {
        SCOPED_TRACE(point.x() * 100 + point.y());
        EXPECT_TRUE(near(image.pixelColor(point), QColor(Qt::green), 8)) << image.pixelColor(point).name().toStdString();
    }
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "clipped to the disc";
}

TEST_F(AccountAvatarTest, AssistiveTechnologyPassesTheAvatarBy)
{
    QWidget row;
    auto* avatar = new AccountAvatar(36, &row);
    avatar->setInitials(QStringLiteral("DU"));
    EXPECT_TRUE(accessibility::isHidden(avatar));
    EXPECT_FALSE(accessibility::isHidden(&row));
}

TEST_F(AccountAvatarTest, InitialsAreSemiboldAtThirtySixHundredthsOfTheSize)
{
    AccountAvatar avatar(36);
    const QFont font = avatar.initialsFont();
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    EXPECT_NEAR(font.pointSizeF() * dpi / 72.0, 12.96, 0.01);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
}

TEST_F(AccountAvatarTest, AppearanceChangesTheDiscAndBadgeFillButNotTheBadgeText)
{
    struct Case {
        bool dark;
        QColor avatarFill;
        QColor badgeFill;
    };
    const Case cases[] = {
        {false, QColor(255, 255, 255), QColor(255, 251, 235)},
        {true, QColor(41, 37, 34), QColor(245, 158, 11, 31)},
    };
    AccountAvatar avatar(36);
    avatar.setInitials(QStringLiteral("DU"));
    ServerBadge badge;
    badge.setText(QStringLiteral("alpha"));
    badge.resize(badge.sizeHint());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dark);
        Appearance::shared().setOverride(c.dark);
        EXPECT_EQ(fill(avatar), c.avatarFill);
        const QImage image = rendered(badge);
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 1), c.badgeFill, 10))
            << image.pixelColor(image.width() / 2, 1).name(QColor::HexArgb).toStdString();
        // The most saturated text pixel is the badge text colour in both appearances.
        int best = 1 << 30;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const int distance = std::abs(pixel.red() - 217) + std::abs(pixel.green() - 119)
                    + std::abs(pixel.blue() - 6) + (255 - pixel.alpha());
                best = std::min(best, distance);
            }
        }
        EXPECT_LT(best, 12);
    }
}

} // namespace
} // namespace keldra
