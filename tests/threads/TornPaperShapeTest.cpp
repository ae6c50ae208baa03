#include "threads/views/TornPaperShape.h"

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
    EXPECT_FALSE(path.contains(QPointF(1, 1))) << "the corner is rounded off";
    EXPECT_TRUE(path.contains(QPointF(100, 1)));
}

} // namespace
} // namespace keldra
