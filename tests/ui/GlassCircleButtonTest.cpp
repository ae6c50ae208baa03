/*
 * Checks a round glass button from its measures to its pixels: face sizes, the clickable area, the
 * press animation, and the drawn surface, shadow and symbol. The pixel tests put the button on a
 * plain grey page, find the capsule there and compare colours or inked area with values worked out
 * from the geometry. The appearance override is shared by the process, so tests that set it must
 * clear it at their end.
 */
#include "support/MouseEvents.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/GlassCircleButton.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

namespace keldra {
namespace {

GlassCircleLabel symbolFace(qreal scale = 1, GlassSurfaceStyle surface = GlassSurfaceStyle::glass)
{
    return {GlassCircleLabel::Symbol{"checkmark"}, SystemColors::accent(), scale, surface};
}

GlassCircleLabel textFace(const QString& text, qreal scale)
{
    return {GlassCircleLabel::Text{text}, SystemColors::label(), scale, GlassSurfaceStyle::white};
}

TEST(GlassCircleButtonTest, FacesSizeWithTheScaleButTextKeepsItsFontAndSideSpace)
{
    EXPECT_EQ(symbolFace(1).capsuleSize(), QSizeF(44, 44));
    EXPECT_EQ(symbolFace(1.5).capsuleSize(), QSizeF(66, 66));
    // A symbol grows with the scale: 17 x 1.5 = 25.5 points, as the capsule grows from 44 to 66.
    EXPECT_DOUBLE_EQ(symbolFace(1.5).symbolPointSize(), 25.5);
    EXPECT_EQ(textFace("", 1).capsuleSize(), QSizeF(44, 44));

    const QSizeF wide = textFace("Approve all", 1).capsuleSize();
    const QSizeF wideLarger = textFace("Approve all", 2).capsuleSize();
    EXPECT_GT(wide.width(), 44);
    EXPECT_EQ(wide.height(), 44);
    EXPECT_EQ(wideLarger.height(), 88);
    // The font does not grow, so the width changes only where the doubled height demands it: text
    // needing 70 points at scale 1 gets 88 at scale 2, while text needing 120 keeps 120.
    EXPECT_DOUBLE_EQ(wideLarger.width(), std::max(88.0, wide.width()));
}

TEST(GlassCircleButtonTest, ClicksCountInsideTheCapsuleOnly)
{
    GlassCircleButton button(symbolFace(), "Approve");
    button.resize(button.sizeHint());
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    const QRectF capsule = button.capsuleRect();
    // 19 points below the centre, within the radius of 22.
    test::click(button, capsule.center() + QPointF(0, capsule.height() / 2 - 3));
    EXPECT_EQ(clicks, 1);
    // Inside the capsule's bounding rectangle but 20 points across and 20 up from the centre,
    // about 28 away, and so outside the round shape.
    test::click(button, capsule.topLeft() + QPointF(2, 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.accessibleName(), "Approve");
}

TEST(GlassCircleButtonTest, PressShrinksAndFadesTheFaceThenReturns)
{
    GlassCircleButton button(symbolFace(), "Approve");
    button.resize(button.sizeHint());
    const QPointF centre = button.capsuleRect().center();
    test::sendMouse(button, QEvent::MouseButtonPress, centre);
    ASSERT_TRUE(test::waitUntil([&] { return button.pressProgress() == 1.0; }));
    EXPECT_DOUBLE_EQ(button.faceScale(), 0.92);
    EXPECT_DOUBLE_EQ(button.faceOpacity(), 0.85);
    test::sendMouse(button, QEvent::MouseButtonRelease, centre);
    ASSERT_TRUE(test::waitUntil([&] { return button.pressProgress() == 0.0; }));
    EXPECT_DOUBLE_EQ(button.faceScale(), 1.0);
}

// Halfway through its 0.12 seconds the press has come as far as the ease-out curve says, both ways.
TEST(GlassCircleButtonTest, ThePressEasesOut)
{
    GlassCircleButton button(symbolFace(), "Approve");
    button.resize(button.sizeHint());
    const QPointF centre = button.capsuleRect().center();
    const qreal halfway = Easing::easeOut().valueForProgress(0.5);
    test::sendMouse(button, QEvent::MouseButtonPress, centre);
    auto* run = button.findChild<QVariantAnimation*>();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->duration(), 120);
    // Sets the animation's clock by hand, so the values do not depend on how fast the test runs.
    run->setCurrentTime(60);
    EXPECT_NEAR(button.pressProgress(), halfway, 1e-9);
    // Ends the press first, so that the way back starts from a full 1.
    run->setCurrentTime(120);
    test::sendMouse(button, QEvent::MouseButtonRelease, centre);
    run->setCurrentTime(60);
    // The curve runs afresh on release: if it gave 0.7 at half time, the press would stand at 0.7
    // on the way in and 0.3 on the way out.
    EXPECT_NEAR(button.pressProgress(), 1 - halfway, 1e-9);
}

TEST(GlassCircleButtonTest, InsideADisabledContainerNothingRuns)
{
    QWidget container;
    auto* button = new GlassCircleButton(symbolFace(), "Approve", &container);
    button->resize(button->sizeHint());
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The button is disabled through its parent alone; its own setEnabled() is never called.
    container.setEnabled(false);
    test::click(*button, button->capsuleRect().center());
    EXPECT_EQ(clicks, 0);
}

constexpr int pageGrey = 200;

// The button alone on a page of one grey, at one pixel per point, with its capsule's rectangle.
QImage onPage(const GlassCircleLabel& face, QRectF& capsule)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette colours = page.palette();
    colours.setColor(QPalette::Window, QColor(pageGrey, pageGrey, pageGrey));
    page.setPalette(colours);
    auto* button = new GlassCircleButton(face, "Approve", &page);
    // Leaves 20 points of page on every side, room in which to look for the shadow and for where
    // it stops.
    button->setGeometry(QRect(QPoint(20, 20), button->sizeHint()));
    page.resize(button->size() + QSize(40, 40));
    // From the button's coordinates to the page's, which are those of the picture.
    capsule = button->capsuleRect().translated(button->pos());
    return page.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// How much of the ink colour covers the pixels of the area, over a fill of the other colour, in
// pixels: the area the ink takes there.
qreal inkArea(const QImage& image, const QRect& area, int fill, int ink)
{
    // Partly covered edge pixels count by their share: with fill 255 and ink 0, a red value of 51
    // adds 204 / 255 = 0.8. Red alone is read, so the colours should be greys, and fill and ink
    // must differ.
    qreal covered = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            covered += qreal(fill - qRed(image.pixel(x, y))) / (fill - ink);
    }
    return covered;
}

// The white surface's fill, and its shadow: 8 points of blur, 2 down, so it reaches 6 above the
// capsule, 8 beside it and 10 below, darkest next to the capsule and never beyond.
TEST(GlassCircleButtonTest, TheWhiteSurfaceLooksAsItsTableSays)
{
    struct Probe {
        const char* what;
        bool dark;
        // From the capsule's centre, in points.
        QPoint offset;
        // Left invalid for the shadow probes, which are then judged by their darkening.
        QColor colour;
        // The least and the most the page's grey is darkened; both 0 where nothing is drawn.
        int darkening[2];
    };
    // At scale 1.5 the capsule's radius is 33, so an offset of 34 lies 1 point outside its edge
    // and 44 lies 11 outside. The fill is probed 25 points from the centre, clear of the symbol,
    // which reaches about 13.
    const Probe probes[] = {
        {"fill", false, QPoint(-25, 0), QColor(0xFF, 0xFF, 0xFF), {}},
        {"fill", true, QPoint(-25, 0), QColor(0x29, 0x25, 0x22), {}},
        {"shadow 1 below", false, QPoint(0, 34), {}, {8, 16}},
        {"shadow 1 below", true, QPoint(0, 34), {}, {8, 16}},
        {"shadow 3 below", false, QPoint(0, 36), {}, {2, 7}},
        {"shadow 5 below", false, QPoint(0, 38), {}, {1, 3}},
        {"shadow 8 below", false, QPoint(0, 41), {}, {0, 1}},
        {"nothing 11 below", false, QPoint(0, 44), {}, {0, 0}},
        {"shadow 2 beside", false, QPoint(-35, 0), {}, {2, 6}},
        {"shadow 4 beside", false, QPoint(-37, 0), {}, {1, 3}},
        {"nothing 9 beside", false, QPoint(-42, 0), {}, {0, 0}},
        {"shadow 2 above", false, QPoint(0, -35), {}, {1, 3}},
        {"nothing 7 above", false, QPoint(0, -40), {}, {0, 0}},
    };
    for (const Probe& probe : probes) {
        Appearance::shared().setOverride(probe.dark);
        QRectF capsule;
        const QImage shot = onPage(symbolFace(1.5, GlassSurfaceStyle::white), capsule);
        const QPoint at = capsule.center().toPoint() + probe.offset;
        const QColor pixel = shot.pixelColor(at);
        if (probe.colour.isValid()) {
            EXPECT_EQ(test::hex(pixel), test::hex(probe.colour)) << probe.what << (probe.dark ? " dark" : " light");
            continue;
        }
        // A pixel of 190 on the page's 200 is a darkening of 10, within the 8 to 16 allowed just
        // below the capsule.
        const int darkening = pageGrey - pixel.red();
        EXPECT_GE(darkening, probe.darkening[0]) << probe.what << (probe.dark ? " dark" : " light");
        EXPECT_LE(darkening, probe.darkening[1]) << probe.what << (probe.dark ? " dark" : " light");
        // The shadow's colour has more red than blue, so blue falls at least as far; on the bare
        // page the two are equal.
        EXPECT_GE(pixel.red(), pixel.blue()) << probe.what << ": the shadow's warm dark, #140A00";
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The symbol is drawn at exactly 17 x scale points, centred: a disc symbol of 25.5 points at scale
// 1.5 covers, above a line 8 points over its centre, the segment of a circle of radius 12.75.
TEST(GlassCircleButtonTest, TheSymbolIsDrawnAtItsExactSizeInTheMiddle)
{
    Appearance::shared().setOverride(false);
    // Black ink on the white surface gives inkArea() its full range, from 255 down to 0.
    const Color black(QColor(0, 0, 0), QColor(0, 0, 0));
    const std::pair<qreal, qreal> faces[] = {{1, 8.5}, {1.5, 12.75}};
    for (const auto& [scale, radius] : faces) {
        QRectF capsule;
        const QImage shot = onPage({GlassCircleLabel::Symbol{"checkmark.circle.fill"}, black, scale, GlassSurfaceStyle::white},
                                   capsule);
        const QPoint centre = capsule.center().toPoint();
        const int cut = scale == 1 ? 5 : 8;
        // Takes the rows from 3 below the capsule's top down to the cut, and 2 pixels more than
        // the disc on either side, so that a symbol drawn too large shows up as extra ink.
        const QRect band(centre.x() - int(radius) - 2, int(capsule.top()) + 3, 2 * int(radius) + 4,
                         centre.y() - cut - int(capsule.top()) - 3);
        const qreal d = cut;
        // The area between a chord at distance d from the centre and the arc above it. For radius
        // 8.5 and d = 5 it is about 68.1 - 34.4 = 33.7 pixels.
        const qreal segment = radius * radius * std::acos(d / radius) - d * std::sqrt(radius * radius - d * d);
        EXPECT_NEAR(inkArea(shot, band, 255, 0), segment, 1.5) << "scale " << scale;
        // Splits the band at its middle: a symbol drawn off centre would put more ink into one
        // half than into the other.
        const QRect left(band.left(), band.top(), band.width() / 2, band.height());
        const QRect right = band.translated(band.width() / 2, 0).adjusted(0, 0, -band.width() / 2, 0);
        EXPECT_NEAR(inkArea(shot, left, 255, 0), inkArea(shot, right, 255, 0), 0.3) << "centred, scale " << scale;
    }
    Appearance::shared().setOverride(std::nullopt);
}

// Semibold: the strokes are drawn heavier than the icon set's own regular weight.
TEST(GlassCircleButtonTest, TheSymbolIsSemibold)
{
    Appearance::shared().setOverride(false);
    const Color black(QColor(0, 0, 0), QColor(0, 0, 0));
    QRectF capsule;
    const QImage shot = onPage({GlassCircleLabel::Symbol{"checkmark"}, black, 1, GlassSurfaceStyle::white}, capsule);
    // 19 pixels across: the symbol's 17 and one more on each side, matching the plain picture
    // below, where the symbol is drawn at (1, 1).
    const QRect glyph(capsule.center().toPoint() - QPoint(9, 9), QSize(19, 19));
    QImage regular(glyph.size(), QImage::Format_ARGB32);
    regular.fill(Qt::white);
    QPainter painter(&regular);
    painter.drawPixmap(QPointF(1, 1), Symbols::pixmap("checkmark", 17, Qt::black));
    painter.end();
    const qreal heavy = inkArea(shot, glyph, 255, 0);
    const qreal plain = inkArea(regular, regular.rect(), 255, 0);
    EXPECT_GT(heavy, 1.15 * plain);
    // The upper bound refuses strokes so thick that they would no longer pass for semibold.
    EXPECT_LT(heavy, 1.7 * plain);
    Appearance::shared().setOverride(std::nullopt);
}

TEST(GlassCircleButtonTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        // Set before the widgets are made and kept until the picture is taken, so building and
        // painting see the same appearance.
        Appearance::shared().setOverride(dark);
        QWidget row;
        row.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(new GlassCircleButton(symbolFace(1, GlassSurfaceStyle::glass), "Approve"));
        layout->addWidget(new GlassCircleButton(symbolFace(1.5, GlassSurfaceStyle::white), "Approve"));
        layout->addWidget(new GlassCircleButton(textFace("Later", 1), "Later"));
        row.resize(row.sizeHint());
        shots.of(dark) = test::takeScreenshot(row, dark ? "glass-buttons-dark" : "glass-buttons-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
