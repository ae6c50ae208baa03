/*
 * Checks the outline of a torn paper sheet in numbers and in pixels. The first tests ask TornEdge
 * for its offsets and TornPaperShape for its path directly; the last paints a TimelineCard around
 * a spike of known angle and samples one pixel beyond its tip.
 */
#include "threads/views/TimelineRowParts.h"
#include "threads/views/TornPaperShape.h"

#include <QImage>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldra {
namespace {

TEST(TornPaperShapeTest, EdgesStayInTheirBandAndFlatAtTheEnds)
{
    const TornEdge edge;
    for (const std::uint64_t seed : {0ULL, 42ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        for (const bool isTop : {true, false}) {
            SCOPED_TRACE(seed);
            // There is one more sample than the width, so 300 gives 301. The first nine (0 to 8)
            // and the last nine (292 to 300) are exactly zero, and the rest stay within 0.35 * 9 =
            // 3.15 either way.
            const std::vector<double> offsets = edge.offsets(seed, isTop, 300);
            ASSERT_EQ(offsets.size(), 301u);
            EXPECT_EQ(offsets, edge.offsets(seed, isTop, 300)) << "the same seed tears alike";
            for (std::size_t i = 0; i < offsets.size(); ++i) {
                EXPECT_LE(std::abs(offsets[i]), 0.35 * 9 + 1e-9) << i;
                if (i <= 8 || i >= 292) {
                    EXPECT_EQ(offsets[i], 0.0) << i;
                }
            }
        }
    }
    EXPECT_NE(edge.offsets(42, true, 300), edge.offsets(42, false, 300)) << "the two sides differ in detail";
}

// C++ leaves converting NaN or infinity to an integer undefined, so a sample count cannot be taken
// straight from the width. Such widths, like zero and negative ones, come down to two samples.
TEST(TornPaperShapeTest, DegenerateWidthsDrawWithoutFailing)
{
    const TornEdge edge;
    const struct {
        double width;
        std::size_t samples;
    } cases[] = {
        {0, 2},
        {0.4, 2},
        {std::numeric_limits<double>::quiet_NaN(), 2},
        {std::numeric_limits<double>::infinity(), 2},
        {-5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(edge.offsets(7, true, c.width).size(), c.samples);
    }
    const TornPaperShape torn{1, 2, 16, edge};
    EXPECT_FALSE(torn.path(QRectF(0, 0, 0, 6)).isEmpty());
}

TEST(TornPaperShapeTest, AStraightSheetIsARoundedRectangle)
{
    const QPainterPath path = TornPaperShape{}.path(QRectF(0, 0, 200, 100));
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 200, 100));
    // Both points lie 1 below the top edge, and the rounding cuts off just the one near the
    // corner.
    EXPECT_FALSE(path.contains(QPointF(1, 1))) << "the corner is rounded off";
    EXPECT_TRUE(path.contains(QPointF(100, 1)));
}

// The sheet's outline meets its segments in miters up to ten times its width, so the sharp points
// of a tear stay pointed; sharper turns are bevelled.
TEST(TornPaperShapeTest, TheOutlineKeepsATearsPointsUpToTheMiterLimit)
{
    struct Case {
        const char* name;
        double miterRatio; // the miter's length over the line's width at the spike's tip
        bool pointed;
    };
    const Case cases[] = {
        {"within the limit", 9.6, true},
        {"just beyond the limit", 10.4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A miter's length over the line's width is 1 / sin(half the angle), so 9.6 needs a half
        // angle of about 5.98 degrees and 10.4 one of about 5.52.
        const double half = std::asin(1 / c.miterRatio);
        const QPointF tip(60, 40.5);
        TimelineCard card([=](const QRectF&) {
            QPainterPath spike;
            spike.moveTo(tip.x() - 50, tip.y() - 50 * std::tan(half));
            spike.lineTo(tip);
            spike.lineTo(tip.x() - 50, tip.y() + 50 * std::tan(half));
            spike.closeSubpath();
            return spike;
        });
        card.resize(120, 80);
        card.setHighlighted(true); // a line 2 points wide: a miter reaches ratio points past the tip
        QImage image(card.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Leaving out DrawWindowBackground keeps the widget's background from filling the
        // transparent image, which would hide the difference in alpha.
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The pixel spans 5 to 6 points past the tip, in the row centred on 40.5. At ratio 9.6 the
        // miter ends 9.6 past the tip and still covers about 0.86 of this pixel; a bevel ends
        // about 0.1 past and never reaches it.
        const int past = image.pixelColor(int(tip.x()) + 5, int(tip.y())).alpha();
        if (c.pointed)
            EXPECT_GT(past, 128);
        else
            EXPECT_LT(past, 64);
    }
}

} // namespace
} // namespace keldra
