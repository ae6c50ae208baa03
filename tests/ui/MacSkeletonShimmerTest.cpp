#include "support/Screenshot.h"
#include "ui/MacSkeletonShimmer.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A grey left half beside a transparent gap: what the band may and may not light. The half is
// opaque down to y 30 and half transparent below.
class HalfShape : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, 30, QColor(128, 128, 128));
        painter.fillRect(0, 30, width() / 2, height() - 30, QColor(128, 128, 128, 128));
    }
};

struct Stage {
    QWidget page;
    HalfShape* content = new HalfShape;
    MacSkeletonShimmer* shimmer = new MacSkeletonShimmer(content);

    explicit Stage(int width)
    {
        page.setAutoFillBackground(true);
        QPalette colours = page.palette();
        colours.setColor(QPalette::Window, Qt::black);
        page.setPalette(colours);
        page.resize(200, 40);
        content->setParent(&page);
        content->setGeometry(0, 0, width, 40);
        page.show();
    }

    // The page at a moment of the sweep, the clock held still.
    QImage frameAt(int milliseconds)
    {
        shimmer->sweep().pause();
        shimmer->sweep().setCurrentTime(milliseconds);
        return page.grab().toImage();
    }
};

int grey(const QImage& image, int x, int y = 20)
{
    return qRed(image.pixel(x, y));
}

TEST(MacSkeletonShimmerTest, BandSweepsOnceEveryCycleFromOutsideLeftToOutsideRight)
{
    Stage stage(200);
    EXPECT_TRUE(stage.shimmer->isSweeping());
    struct Moment {
        int milliseconds;
        qreal left;
    };
    const Moment moments[] = {{0, -80}, {800, 60}, {1599, 199.825}, {1600, -80}, {2400, 60}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.milliseconds);
        stage.frameAt(moment.milliseconds);
        const auto [left, right] = stage.shimmer->bandSpan(200);
        EXPECT_NEAR(left, moment.left, 0.01);
        EXPECT_NEAR(right - left, 80, 0.01);
    }
    stage.page.hide();
    EXPECT_FALSE(stage.shimmer->isSweeping());
    EXPECT_EQ(stage.shimmer->phase(), MacSkeletonShimmer::startPhase);
    stage.page.show();
    EXPECT_TRUE(stage.shimmer->isSweeping());
}

TEST(MacSkeletonShimmerTest, LightsOnlyTheContentsShapesWhereTheBandIs)
{
    Stage stage(200);
    const QImage resting = stage.frameAt(0);
    EXPECT_EQ(grey(resting, 95), 128);
    EXPECT_EQ(grey(resting, 105), 0);

    // The band centred on the shape's right edge (x 100): the shape brightens, the gap stays dark.
    const QImage lit = test::takeScreenshot(stage.page, "skeleton-shimmer");
    const QImage centred = stage.frameAt(800);
    EXPECT_GT(grey(centred, 95), 150);
    EXPECT_EQ(grey(centred, 105), 0);
    EXPECT_EQ(grey(centred, 20), 128);
    // Where the shape is half transparent, the band is dimmed by half as well.
    const int opaqueGain = grey(centred, 95) - grey(resting, 95);
    const int translucentGain = grey(centred, 95, 35) - grey(resting, 95, 35);
    EXPECT_NEAR(translucentGain, opaqueGain / 2.0, 2);

    // A quarter of a sweep earlier the band lies further left: the highlight moves between frames.
    const QImage earlier = stage.frameAt(400);
    EXPECT_GT(grey(earlier, 20), 128);
    EXPECT_EQ(grey(earlier, 95), 128);
    EXPECT_FALSE(lit.isNull());
}

TEST(MacSkeletonShimmerTest, ZeroWidthContentShowsNoBand)
{
    Stage stage(0);
    const QImage frame = stage.frameAt(800);
    EXPECT_TRUE(test::isBlank(frame));
    EXPECT_EQ(stage.shimmer->bandSpan(0).second, 0);
}

} // namespace
} // namespace keldra
