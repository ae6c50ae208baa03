#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QFontInfo>
#include <QImage>

#include <vector>

#include <gtest/gtest.h>

namespace keldra {
namespace {

QList<QRgb> opaqueColours(const QPixmap& pixmap)
{
    QList<QRgb> colours;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255 && !colours.contains(pixel))
                colours.append(pixel);
        }
    }
    return colours;
}

TEST(SymbolsTest, DrawsANamedSymbolInTheGivenColour)
{
    ASSERT_TRUE(Symbols::exists("chevron.down"));
    const QPixmap pixmap = Symbols::pixmap("chevron.down", 16, QColor(200, 10, 10), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(opaqueColours(pixmap), QList<QRgb>{qRgb(200, 10, 10)});
}

TEST(SymbolsTest, CircleFillIsADiscWithTheBaseSymbolKnockedOutInWhite)
{
    ASSERT_TRUE(Symbols::exists("checkmark.circle.fill"));
    const QList<QRgb> colours = opaqueColours(Symbols::pixmap("checkmark.circle.fill", 64, QColor(0, 0, 255)));
    EXPECT_TRUE(colours.contains(qRgb(0, 0, 255)));
    EXPECT_TRUE(colours.contains(qRgb(255, 255, 255)));
}

int opaquePixels(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255;
    return count;
}

// The thumbs are our own drawings, in one colour, and the filled form covers more than the outline.
TEST(SymbolsTest, ThumbsHaveOutlineAndFilledForms)
{
    const QColor ink(30, 90, 60);
    for (const char* thumb : {"hand.thumbsup", "hand.thumbsdown"}) {
        SCOPED_TRACE(thumb);
        const QString outline = QString::fromLatin1(thumb);
        const QString filled = outline + QStringLiteral(".fill");
        ASSERT_TRUE(Symbols::exists(outline) && Symbols::exists(filled));
        const QPixmap line = Symbols::pixmap(outline, 32, ink);
        EXPECT_EQ(opaqueColours(line), QList<QRgb>{ink.rgb()});
        EXPECT_GT(opaquePixels(Symbols::pixmap(filled, 32, ink)), 2 * opaquePixels(line));
    }
}

// Whether the first row of ink met from the top (or from the bottom) of the picture is at its
// middle: where a chevron pointing that way has its tip.
bool tipsAtTheMiddle(const QImage& image, bool fromTop)
{
    for (int step = 0; step < image.height(); ++step) {
        const int y = fromTop ? step : image.height() - 1 - step;
        bool inked = false;
        for (int x = 0; x < image.width(); ++x)
            inked = inked || qAlpha(image.pixel(x, y)) >= 128;
        if (inked)
            return qAlpha(image.pixel(image.width() / 2, y)) >= 128
                || qAlpha(image.pixel(image.width() / 2 - 1, y)) >= 128;
    }
    return false;
}

// A chooser's chevrons point both ways; the fold-out chevron only down.
TEST(SymbolsTest, ChevronsPointWhereTheirNamesSay)
{
    const struct {
        const char* name;
        bool up;
        bool down;
    } cases[] = {{"chevron.up.chevron.down", true, true}, {"chevron.down", false, true}, {"chevron.up", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Symbols::exists(QLatin1String(c.name)));
        const QImage image =
            Symbols::pixmap(QLatin1String(c.name), 32, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(tipsAtTheMiddle(image, true), c.up);
        EXPECT_EQ(tipsAtTheMiddle(image, false), c.down);
    }
}

// The warning mark of problem lines: an exclamation mark inside a ring, even on both sides, with
// clear space between the ring, the stroke and its dot.
TEST(SymbolsTest, TheCircledExclamationMarkIsAMarkInARing)
{
    ASSERT_TRUE(Symbols::exists("exclamationmark.circle"));
    const QImage image = Symbols::pixmap("exclamationmark.circle", 64, QColor(0, 0, 0)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(64, 64));
    const auto inked = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) > 128; };
    struct Point {
        const char* name;
        int x;
        int y;
        bool ink;
    };
    const std::vector<Point> points{
        {"ring, left", 4, 32, true},     {"ring, right", 59, 32, true},   {"ring, top", 32, 4, true},
        {"ring, bottom", 32, 59, true},  {"stroke", 32, 24, true},        {"dot", 32, 45, true},
        {"inside the ring", 16, 32, false}, {"inside, right", 47, 32, false}, {"between stroke and dot", 32, 40, false},
        {"outside the ring", 1, 1, false},
    };
    for (const Point& point : points)
        EXPECT_EQ(inked(point.x, point.y), point.ink) << point.name;
    int uneven = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            uneven += inked(x, y) != inked(63 - x, y);
    EXPECT_LT(uneven, 40) << "the mark mirrors onto itself";
}

// The warning triangles: a point at the top middle, nothing in the top corners (where a bubble
// would be), the mark drawn in the outline and knocked out of the filled form.
TEST(SymbolsTest, TheWarningTrianglesAreTrianglesWithTheirMark)
{
    const struct {
        const char* name;
        bool filled;
    } cases[] = {{"exclamationmark.triangle", false}, {"exclamationmark.triangle.fill", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Symbols::exists(QLatin1String(c.name)));
        const QImage image =
            Symbols::pixmap(QLatin1String(c.name), 64, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
        const auto inked = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) > 128; };
        EXPECT_TRUE(tipsAtTheMiddle(image, true));
        EXPECT_FALSE(inked(4, 4) || inked(59, 4)) << "top corners";
        EXPECT_TRUE(inked(4, 52) && inked(59, 52)) << "bottom corners";
        EXPECT_EQ(inked(32, 30), !c.filled) << "the mark's stroke";
        EXPECT_EQ(inked(20, 48), c.filled) << "inside, beside the mark";
    }
}

TEST(SymbolsTest, AnUnknownNameDrawsNothing)
{
    EXPECT_FALSE(Symbols::exists("no.such.symbol"));
    EXPECT_TRUE(opaqueColours(Symbols::pixmap("no.such.symbol", 12, Qt::black)).isEmpty());
}

TEST(FontsTest, SerifFacesMapToTheirPackagedFamilyAtFractionalSizes)
{
    const QFont bold = Fonts::named("Charter-Bold", 28);
    EXPECT_EQ(QFontInfo(bold).family(), "Charis SIL");
    EXPECT_TRUE(QFontInfo(bold).bold());
    EXPECT_FALSE(QFontInfo(Fonts::named("Charter-Roman", 16)).bold());
    EXPECT_NEAR(QFontInfo(Fonts::system(12.96)).pixelSize(), 13, 0);
    EXPECT_NEAR(Fonts::system(12.96).pointSizeF() * 96.0 / 72.0, 12.96, 0.01);
}

} // namespace
} // namespace keldra
