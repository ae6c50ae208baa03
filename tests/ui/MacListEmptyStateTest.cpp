/*
 * Checks the picture and text a list shows while it has no rows, by painting it into transparent
 * images and looking at the pixels. One test finds the outermost painted columns to prove that the
 * text wraps inside a narrow row. The other compares whole paintings, to prove that repeated
 * painting never shows the face of another text or appearance.
 */
#include "ui/MacListEmptyState.h"

#include "ui/Appearance.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The columns of the image that hold any painted pixel.
std::pair<int, int> inkedColumns(const QImage& image)
{
    // The bounds start crossed over, so the first painted pixel sets both. An image without any
    // gives {width, -1}.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a line as QRgb needs a format of 32 bits a pixel with alpha, which the image
        // passed in below has.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    return {first, last};
}

TEST(MacListEmptyStateTest, ANarrowListWrapsItsTextInsteadOfCuttingIt)
{
    const MacListEmptyState state{QStringLiteral("book.closed"), QStringLiteral("No threads yet"),
                                  QStringLiteral("Email and transcript threads will appear here.")};
    // A width of 900 serves as the roomy reference that each narrow height must exceed.
    const int wide = state.height(900);
    for (const int width : {140, 220, 280}) {
        SCOPED_TRACE(width);
        EXPECT_GT(state.height(width), wide) << "the subtitle takes more lines";
        // Painted between two margins as wide as the row: no text may reach into them.
        const int margin = 200;
        // For a row of 140 the image is 540 wide and the row covers columns 200 to 339. Text that
        // ran over would leave ink in a margin instead of being clipped at the image's edge.
        QImage image(width + 2 * margin, state.height(width), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        state.paint(painter, QRect(margin, 0, width, image.height()));
        painter.end();
        const auto [first, last] = inkedColumns(image);
        EXPECT_GE(first, margin);
        EXPECT_LT(last, margin + width);
    }
}

// The face is kept between paints: a second paint, and one in the other appearance, still show
// what painting it anew shows.
TEST(MacListEmptyStateTest, EveryPaintShowsTheStateOfItsTextAndAppearance)
{
    const MacListEmptyState state{QStringLiteral("book.closed"), QStringLiteral("No threads yet"),
                                  QStringLiteral("Email and transcript threads will appear here.")};
    const MacListEmptyState other{QStringLiteral("book.closed"), QStringLiteral("No memories yet"),
                                  QStringLiteral("Recordings will appear here.")};
    const auto painted = [](const MacListEmptyState& shown) {
        QImage image(300, shown.height(300), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        shown.paint(painter, image.rect());
        return image;
    };
    const QImage first = painted(state);
    EXPECT_EQ(painted(state), first);
    // Images of different sizes are never equal, so the painting is cropped to the other state's
    // height. The difference must then come from the pixels.
    EXPECT_NE(painted(other), painted(state).copy(0, 0, 300, other.height(300)));
    Appearance::shared().setOverride(true);
    const QImage dark = painted(state);
    Appearance::shared().setOverride(std::nullopt);
    EXPECT_NE(dark, first) << "the dark appearance paints its own colours";
    // Back in the first appearance the first picture must return, not the dark one painted last.
    EXPECT_EQ(painted(state), first);
}

} // namespace
} // namespace keldra
