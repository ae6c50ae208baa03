/*
 * Checks an icon whose pictures are made by a callback on first need. One test counts the
 * callback's runs across an icon, its copy and a button holding it. The other builds the same icon
 * directly and through the deferred engine, then compares sizes, pixmaps and painted results pixel
 * by pixel.
 */
#include "ui/DeferredIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

QPixmap square(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Leaves clear margins left and right: at side 16 the bar fills columns 4 to 11, so a shifted
    // or differently scaled picture gives other pixels.
    painter.fillRect(QRect(side / 4, 0, side / 2, side), colour);
    painter.end();
    return QPixmap::fromImage(image);
}

// Pictures for ratio 1 and, as the tray's icon has, one drawn for ratio 2 in another colour, so
// that taking the wrong one shows.
QIcon madeIcon()
{
    QIcon icon;
    for (const int side : {8, 16, 32})
        icon.addPixmap(square(side, Qt::darkBlue));
    QPixmap sharp = square(32, Qt::darkRed);
    // 32 pixels at ratio 2 stand for 16 x 16 points, the same size in points as the blue picture
    // of side 16.
    sharp.setDevicePixelRatio(2);
    icon.addPixmap(sharp);
    return icon;
}

QImage pixels(const QPixmap& pixmap)
{
    // Brings both sides to one format, so that a comparison is about pixels and not about how a
    // picture is stored.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage painted(const QIcon& icon, QSize size, qreal ratio, QIcon::Mode mode)
{
    // The image is in device pixels and the painting in points: side 5 at ratio 1.5 gives 7.5,
    // rounded to 8 pixels. The ratio must be set before the painter opens.
    QImage image(size * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(), size), Qt::AlignCenter, mode);
    painter.end();
    return image;
}

TEST(DeferredIconEngineTest, NothingIsMadeUntilAPictureIsAskedAndCopiesShareTheMaking)
{
    int made = 0;
    const QIcon icon = DeferredIconEngine::icon([&made] {
        ++made;
        return madeIcon();
    });
    const QIcon copy = icon;
    QToolButton button;
    button.setIcon(icon);
    // Not null although nothing has been made yet, so code that tests for a missing icon still
    // takes it as present.
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(made, 0);

    EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    EXPECT_EQ(made, 1);
    // The button and the copy ask for sizes not asked before, and still the count stays at 1: they
    // share the made icon, not just one cached pixmap.
    EXPECT_FALSE(button.icon().pixmap(QSize(32, 32), 1.0).isNull());
    EXPECT_FALSE(copy.pixmap(QSize(8, 8), 1.0).isNull());
    EXPECT_EQ(made, 1);
}

// What the deferred icon shows is what the made icon would have shown, whatever the size, mode and
// device ratio: sizes between and beyond the made ones, generated disabled pictures, painting.
TEST(DeferredIconEngineTest, ItShowsExactlyWhatTheMadeIconShows)
{
    const QIcon made = madeIcon();
    const QIcon deferred = DeferredIconEngine::icon(&madeIcon);
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        EXPECT_EQ(deferred.availableSizes(mode), made.availableSizes(mode)) << mode;
        for (const int side : {5, 8, 12, 16, 20, 32, 48}) {
            const QSize size(side, side);
            EXPECT_EQ(deferred.actualSize(size, mode), made.actualSize(size, mode)) << mode << ' ' << side;
            for (const qreal ratio : {1.0, 1.5, 2.0}) {
                const QPixmap ours = deferred.pixmap(size, ratio, mode);
                const QPixmap theirs = made.pixmap(size, ratio, mode);
                EXPECT_EQ(ours.devicePixelRatio(), theirs.devicePixelRatio()) << mode << ' ' << side << ' ' << ratio;
                EXPECT_EQ(pixels(ours), pixels(theirs)) << mode << ' ' << side << ' ' << ratio;
                EXPECT_EQ(painted(deferred, size, ratio, mode), painted(made, size, ratio, mode))
                    << mode << ' ' << side << ' ' << ratio;
            }
        }
    }
}

} // namespace
} // namespace keldra
