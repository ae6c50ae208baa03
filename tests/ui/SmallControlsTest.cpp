/*
 * Exercises the small controls one by one: the favourite star, icon shading, menu entries, loading
 * placeholders, the coordinator of open swipe rows, and a picture of several together. Most checks
 * read a control's state right after acting on it; those on animation run the event loop until the
 * state is reached. Drawing is checked against an image painted here by hand or against an icon
 * asked for directly. The light or dark override is shared by the whole process, so a test that
 * sets it clears it before ending.
 */
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/FavoriteStarButton.h"
#include "ui/IconFillStyle.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/Palette.h"
#include "ui/MacSkeletonList.h"
#include "ui/SkeletonShape.h"
#include "ui/SwipeRowCoordinator.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace keldra {
namespace {

TEST(FavoriteStarButtonTest, EachTapTogglesOnceAndTheStarSnapsBack)
{
    int toggles = 0;
    bool pressedDuringToggle = false;
    // The callback needs the button it is being passed to, so it reaches it through this pointer,
    // set once the button exists and before the first click.
    FavoriteStarButton* star = nullptr;
    FavoriteStarButton button(false, StarPosition::topTrailing, [&] {
        ++toggles;
        pressedDuringToggle = star->isPressed();
    });
    star = &button;
    button.click();
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(pressedDuringToggle);
    // This click comes without waiting for the star to snap back, and must still count.
    button.click();
    EXPECT_EQ(toggles, 2);
    ASSERT_TRUE(test::waitUntil([&] { return !button.isPressed(); }));
    EXPECT_EQ(button.currentScale(), 1);
    // Snapping back only resets the look; it must not toggle again.
    EXPECT_EQ(toggles, 2);
}

TEST(FavoriteStarButtonTest, LookFollowsTheFavouriteAndThePosition)
{
    FavoriteStarButton star(true, StarPosition::titleRow, {});
    EXPECT_EQ(star.symbolName(), "star.fill");
    EXPECT_EQ(star.symbolSize(), 10);
    // A favourite's colour is the same in light and dark. The loop leaves dark set, so the plain
    // star below is compared under dark as well.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_EQ(star.symbolColor(), Color::fromHex(0xFBBF24));
    }
    star.setFavorite(false);
    EXPECT_EQ(star.symbolName(), "star");
    EXPECT_EQ(star.symbolColor(), SystemColors::secondaryLabel().withOpacity(0.5).current());
    Appearance::shared().setOverride(std::nullopt);
    EXPECT_EQ(FavoriteStarButton(false, StarPosition::topTrailing, {}).symbolSize(), 12);
}

TEST(IconFillStyleTest, PaleAndSaturatedBasesShadeDifferently)
{
    struct Case {
        const char* name;
        QColor base;
        qreal topBrightness;
        qreal bottomBrightness;
    };
    // A pale base is darkened at the top, 0.95 to about 0.88, and kept at the bottom. A saturated
    // one goes from 0.42 through 0.5 to 0.535. In the last case 0.99 times 1.07 would be about
    // 1.06, so the bottom is held at 1.
    const Case cases[] = {
        {"pale", QColor::fromHsvF(0.1f, 0.1f, 0.95f), 0.95 * 0.93, 0.95},
        {"saturated", QColor::fromHsvF(0.6f, 0.8f, 0.5f), 0.5 * 0.84, 0.5 * 1.07},
        {"bright saturated caps at one", QColor::fromHsvF(0.0f, 0.98f, 0.99f), 0.99 * 0.84, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stops = IconFillStyle{Color(c.base)}.stops(false);
        EXPECT_NEAR(stops[0].valueF(), c.topBrightness, 0.01);
        EXPECT_NEAR(stops[1].valueF(), c.base.valueF(), 0.01);
        EXPECT_NEAR(stops[2].valueF(), c.bottomBrightness, 0.01);
        for (const QColor& stop : stops) {
            EXPECT_LE(stop.saturationF(), 1.0f);
            EXPECT_LE(stop.valueF(), 1.0f);
        }
    }
    const QLinearGradient gradient = IconFillStyle{Palette::shared()[21]}.gradient(QRectF(0, 0, 24, 24), false);
    EXPECT_EQ(gradient.stops().size(), 3);
    // The base colour sits slightly past the middle of the gradient, not at 0.5.
    EXPECT_DOUBLE_EQ(gradient.stops()[1].first, 0.55);
}

TEST(MacMenuItemLabelTest, ShowsTextAndSymbolInMenus)
{
    QMenu menu;
    QAction* action = MacMenuItemLabel{"Trash & Forget", "trash"}.addTo(menu);
    // Qt menus take a single ampersand as the mark of a mnemonic, so it is doubled to be shown as
    // one.
    EXPECT_EQ(action->text(), "Trash && Forget");
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_TRUE(action->isIconVisibleInMenu());
}

TEST(MacMenuItemLabelTest, ADestructiveEntrysSymbolIsRed)
{
    // Icons are compared as drawn pixels, at the same size the expected symbol is made for.
    const auto drawn = [](const QIcon& icon) { return icon.pixmap(QSize(14, 14)).toImage(); };
    const std::pair<bool, QColor> cases[] = {{false, Palette::label()}, {true, Palette::red()}};
    for (const auto& [destructive, colour] : cases) {
        QMenu menu;
        QAction* action = MacMenuItemLabel{"Archive", "archivebox", destructive}.addTo(menu);
        EXPECT_EQ(drawn(action->icon()), drawn(Symbols::icon(QStringLiteral("archivebox"), 14, colour)))
            << (destructive ? "destructive" : "plain");
    }
}

TEST(SkeletonShapeTest, SizesAndShimmersWhileShown)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* fixed = new SkeletonShape(120, 14, 4);
    // Without a width the shape takes what the layout offers: the page's 500 less its margins,
    // hence more than 400.
    auto* fill = new SkeletonShape(std::nullopt, 14, 4);
    layout->addWidget(fixed);
    layout->addWidget(fill);
    page.resize(500, 80);
    page.show();
    EXPECT_EQ(fixed->width(), 120);
    EXPECT_GT(fill->width(), 400);
    EXPECT_TRUE(fixed->isShimmering());
    EXPECT_GE(fixed->highlightOffset(), -200);
    EXPECT_LE(fixed->highlightOffset(), 200);
    page.hide();
    EXPECT_FALSE(fixed->isShimmering());
}

// The band lights the shape as a band clipped to the rounded outline would, and nothing outside it.
TEST(SkeletonShapeTest, TheShimmerLightsOnlyTheShapeUnderItsBand)
{
    SkeletonShape shape(120, 14, 7);
    // The widget is 6 taller than the shape, which sits in the middle with 3 free above and below.
    // The outline painted for comparison starts at y 3 for that reason.
    shape.resize(120, 20);
    shape.show();
    // Wait for the band to cross the shape's left end, where its corner is.
    QElapsedTimer waited;
    waited.start();
    // Waits for an offset between -50 and -10, where the 120 wide band covers the left corners.
    // The time limit ends the loop if the band never gets there, and the assertion after it then
    // fails.
    while (std::abs(shape.highlightOffset() + 30) > 20 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // No events are processed between reading the offset and grabbing the picture, so the
    // animation has no chance to move the band in between.
    const qreal offset = shape.highlightOffset();
    ASSERT_LE(std::abs(offset + 30), 20);
    const QImage image = shape.grab().toImage().convertToFormat(QImage::Format_ARGB32);

    QImage expected(image.size(), QImage::Format_ARGB32);
    // The corner pixel lies outside the rounded shape, so it gives the background as the widget
    // really painted it.
    expected.fill(image.pixelColor(0, 0));
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 3, 120, 14), 7, 7);
    // The clip stays in force for the band as well, so its light ends at the rounded outline.
    painter.setClipPath(outline);
    painter.fillPath(outline, Palette::faintFill());
    QLinearGradient band(QPointF(offset, 0), QPointF(offset + 120, 0));
    band.setColorAt(0, Qt::transparent);
    band.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.4f));
    band.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(offset, 3, 120, 14), band);
    // Painting has to be finished before the image's pixels are read.
    painter.end();

    int unlike = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            // Adds one for a pixel whose furthest colour channel is off by more than 3, leaving
            // room for rounding in blending and smoothed edges.
            unlike += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) > 3;
        }
    EXPECT_EQ(unlike, 0);
    // The band is brightest at its middle, 60 past the offset. At an offset of -30 that is x 30,
    // and the band ends at 90. Even at -10 it ends at 110, so the pixel there is unlit.
    EXPECT_GT(image.pixelColor(int(60 + offset), 10).lightness(), image.pixelColor(110, 10).lightness()) << "the band is lit";
}

TEST(MacSkeletonListTest, ShowsTheCountOfRowsShimmeringOnlyWhileShown)
{
    // With no rows the two checks over all shapes hold trivially, so for 0 it is the counts that
    // matter.
    for (const int count : {0, 5}) {
        SCOPED_TRACE(count);
        MacSkeletonList list(count);
        list.resize(320, 400);
        list.show();
        const QList<SkeletonShape*> shapes = list.findChildren<SkeletonShape*>();
        EXPECT_EQ(list.count(), count);
        // Each row is made of two shapes, so 5 rows give 10.
        EXPECT_EQ(shapes.size(), 2 * count);
        EXPECT_TRUE(std::ranges::all_of(shapes, &SkeletonShape::isShimmering));
        list.hide();
        EXPECT_TRUE(std::ranges::none_of(shapes, &SkeletonShape::isShimmering));
    }
}

TEST(SwipeRowCoordinatorTest, OneRowOpenAtATimeAndChangesAreAnnounced)
{
    SwipeRowCoordinator coordinator;
    int changes = 0;
    QObject::connect(&coordinator, &SwipeRowCoordinator::openRowIDChanged, [&] { ++changes; });
    EXPECT_FALSE(coordinator.openRowID());
    coordinator.setOpenRowID(QString("a"));
    coordinator.setOpenRowID(QString("b"));
    // Setting the row that is already open is not announced, so three calls make two changes.
    coordinator.setOpenRowID(QString("b"));
    EXPECT_EQ(coordinator.openRowID(), QString("b"));
    EXPECT_EQ(changes, 2);
    coordinator.setOpenFrame(QRectF(0, 10, 300, 44));
    EXPECT_EQ(coordinator.openFrame(), QRectF(0, 10, 300, 44));
}

TEST(SmallControlsScreenshots, LightAndDark)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        // Set before the page is built, so the controls are created under the appearance they are
        // pictured in.
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        auto* stars = new QHBoxLayout;
        stars->addWidget(new FavoriteStarButton(true, StarPosition::topTrailing, {}));
        stars->addWidget(new FavoriteStarButton(false, StarPosition::topTrailing, {}));
        stars->addWidget(new FavoriteStarButton(true, StarPosition::titleRow, {}));
        stars->addStretch();
        layout->addLayout(stars);
        layout->addWidget(new SkeletonShape(std::nullopt, 16, 6));
        layout->addWidget(new SkeletonShape(180, 12, 4));
        layout->addWidget(new MacSkeletonList(3));
        page.resize(300, 300);
        shots.of(dark) = test::takeScreenshot(page, dark ? "small-controls-dark" : "small-controls-light");
    }
    // Needs both pictures, so it comes after the loop has filled the light and the dark slot.
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
