/*
 * Checks that the logo is drawn at the asked width times the screen's pixel ratio, and that
 * drawing it ahead alters nothing in what callers get. The pixels of plain requests are recorded
 * first and compared with those of the requests made after the drawing ahead.
 */
#include "ui/LaunchLogo.h"

#include "support/PendingWork.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

namespace keldra {
namespace {

QImage pixelsOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The screen's ratio, whatever it is, so that a label paints the pixmap without scaling it.
TEST(LaunchLogoTest, DrawnAtTheWidthAndTheScreensPixelRatio)
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    for (const int width : {120, 180, 240}) {
        const QPixmap logo = LaunchLogo::pixmap(width);
        EXPECT_EQ(logo.devicePixelRatio(), ratio) << width;
        // The width is in points and the pixmap's in device pixels: at a ratio of 1.5 a width of
        // 120 must give 180.
        EXPECT_EQ(logo.width(), qRound(width * ratio)) << width;
        EXPECT_GT(logo.height(), 0) << width;
    }
}

TEST(LaunchLogoTest, ADrawingAheadGivesTheSamePixelsOnceAndOnlyAtItsWidth)
{
    const QImage inPlace = pixelsOf(LaunchLogo::pixmap(180));
    const QImage otherInPlace = pixelsOf(LaunchLogo::pixmap(120));

    // Only 180 is prepared, so the request for 120 in between must get its own drawing. Two
    // requests at 180 follow, because the second must match as well once the first has had its
    // pixmap.
    LaunchLogo::drawAhead(180);
    EXPECT_EQ(pixelsOf(LaunchLogo::pixmap(120)), otherInPlace);
    EXPECT_EQ(pixelsOf(LaunchLogo::pixmap(180)), inPlace);
    EXPECT_EQ(pixelsOf(LaunchLogo::pixmap(180)), inPlace);
    test::expectNoPendingPoolWork();
}

} // namespace
} // namespace keldra
