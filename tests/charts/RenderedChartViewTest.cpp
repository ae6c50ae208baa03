/*
 * Rendered charts are shown offscreen and checked by their state, their layout and the pixels they
 * paint. One fixture, 600 by 300 units with a line and a band, serves the tests, and its drawing
 * and hover points share coordinates so that positions can be worked out by hand. A helper shows
 * the view and sends mouse moves to its frame; the tests then read the hover hit, the readout card
 * or a grabbed image. The appearance override is shared by the whole process, so it is set before
 * a view is built and cleared afterwards.
 */
#include "support/Screenshot.h"

#include "charts/views/ChartLabelsOverlay.h"
#include "charts/views/RenderedChartFrame.h"
#include "charts/views/RenderedChartView.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace keldra {
namespace {

using Point = ChartHoverIndex::Point;

// A small line chart as a kernel would draw it: a plot from x 40 to 560, two series, axis texts.
QString chartSVG(const char* stroke)
{
    // The plot rectangle spans x 40 to 560 and y 20 to 260, the same as in chartHover, and the
    // line runs through the hover points. The stroke of the line is the one part that differs
    // between the light and the dark drawing. There are four text elements, a number the overlay
    // test counts on.
    QString svg = QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="300" viewBox="0 0 600 300">
<rect x="40" y="20" width="520" height="240" fill="none" stroke="#888888"/>
<path d="M40,200 L170,150 L300,170 L430,90 L560,60" fill="none" stroke="%1" stroke-width="2"/>
<path d="M40,240 L170,220 L300,200 L430,210 L560,180 L560,230 L430,250 L300,240 L170,250 L40,255 Z" fill="#2F5D50" fill-opacity="0.2"/>
<g transform="translate(300, 290)"><text text-anchor="middle" font-size="11px" fill="#555555">month</text></g>
<g transform="translate(14, 140) rotate(-90)"><text text-anchor="middle" font-size="11px" fill="#555555">sales</text></g>
<g transform="translate(40, 275)"><text text-anchor="middle" font-size="10px" fill="#555555">Jan</text></g>
<g transform="translate(560, 275)"><text text-anchor="middle" font-size="10px" fill="#555555">May</text></g>
</svg>)svg");
    return svg.arg(QLatin1String(stroke));
}

// Each x has two points, one per series, and both refer to the same row. The band's points lie 40
// units below the line and carry the other edge of the band, 20 further down, as their last
// member. Sales are 300 minus y, so the first row reads 100 and the second 150.
ChartHoverIndex chartHover()
{
    ChartHoverIndex hover;
    hover.plot = QRectF(40, 20, 520, 240);
    hover.series = {{"sales", "#1D4ED8", "line"}, {"range", "#2F5D50", "area"}};
    const double xs[] = {40, 170, 300, 430, 560};
    const double ys[] = {200, 150, 170, 90, 60};
    const char* months[] = {"2024-01", "2024-02", "2024-03", "2024-04", "2024-05"};
    for (int i = 0; i < 5; ++i) {
        hover.points.push_back({xs[i], ys[i], 0, i, std::nullopt});
        hover.points.push_back({xs[i], ys[i] + 40, 1, i, ys[i] + 60});
        hover.rows.push_back({{"month", months[i]}, {"sales", QString::number(300 - ys[i])}});
    }
    return hover;
}

// The picture has the same two to one shape as the fixture, and its single colour makes whatever
// is painted over it easy to measure.
QByteArray pngOf(QColor colour)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ChartRender fullRender()
{
    ChartRender render;
    render.lightSVG = chartSVG("#1D4ED8");
    render.darkSVG = chartSVG("#60A5FA");
    render.hover = chartHover();
    render.width = 600;
    render.height = 300;
    return render;
}

struct Shown {
    explicit Shown(ChartRender render, std::optional<QString> note = std::nullopt,
        RenderedChartView::Rerender rerender = nullptr, int width = 600)
        : view(std::move(render), QStringLiteral("Monthly sales"), QStringLiteral("Drawn by Python"), std::move(note),
            std::move(rerender))
    {
        // The height follows the rendered aspect at this width. 400 steps in when the view gives
        // no positive height.
        view.resize(width, view.heightForWidth(width) > 0 ? view.heightForWidth(width) : 400);
        view.show();
        // Pending show and layout events must be handled first, or the frame would not have its
        // final size when a test hovers over it.
        QApplication::processEvents();
    }
    // The override is cleared here so that a dark case doesn't carry over into the next test. A
    // loop has to set it again for every view it builds.
    ~Shown() { Appearance::shared().setOverride(std::nullopt); }

    void hoverAt(QPointF at)
    {
        // The position is in frame coordinates. sendEvent delivers at once, so the hover state can
        // be read on the next line without running the event loop.
        QMouseEvent move(QEvent::MouseMove, at, view.frame()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.frame(), &move);
    }

    RenderedChartView view;
};

TEST(RenderedChartViewTest, ChoosesTheDrawingOfTheAppearance)
{
    using Content = RenderedChartFrame::Content;
    // Each variant is copied from an earlier one and differs by a single picture or so. Their
    // order matters, since brokenWithPNG starts from the variant that still has its PNG.
    ChartRender lightOnly = fullRender();
    lightOnly.darkSVG.reset();
    ChartRender darkWithPNG = fullRender();
    darkWithPNG.lightSVG.reset();
    darkWithPNG.png = pngOf(Qt::red);
    ChartRender darkOnly = darkWithPNG;
    darkOnly.png.reset();
    ChartRender brokenWithPNG = darkWithPNG;
    brokenWithPNG.lightSVG = QStringLiteral("<svg><rect");
    ChartRender brokenAlone = brokenWithPNG;
    brokenAlone.png = QByteArray("not a picture");
    // The rows refer to the renders above instead of copying them. A light drawing may stand in
    // for a dark one, but not the other way round: without a light SVG the PNG is used, and
    // without a PNG the frame shows a failure. Markup that can't be read counts as no drawing.
    const struct {
        const char* name;
        const ChartRender& render;
        bool dark;
        Content content;
    } cases[] = {
        {"dark, light SVG only", lightOnly, true, Content::shapes},
        {"light, dark SVG and PNG", darkWithPNG, false, Content::png},
        {"light, dark SVG only", darkOnly, false, Content::failure},
        {"dark, dark SVG only", darkOnly, true, Content::shapes},
        {"broken SVG and PNG", brokenWithPNG, false, Content::png},
        {"broken SVG and no picture", brokenAlone, false, Content::failure},
    };
    for (const auto& row : cases) {
        Appearance::shared().setOverride(row.dark);
        Shown shown(row.render);
        EXPECT_EQ(shown.view.frame()->content(), row.content) << row.name;
        const auto* labels = shown.view.frame()->findChild<ChartLabelsOverlay*>();
        // The text labels belong to the drawn shapes, so they are hidden over a PNG and over a
        // failure.
        EXPECT_EQ(labels->isVisible(), row.content == Content::shapes) << row.name;
    }
}

TEST(RenderedChartViewTest, ANoteDimsTheChartButNotTheReadout)
{
    ChartRender render = fullRender();
    render.lightSVG.reset();
    render.darkSVG.reset();
    render.png = pngOf(Qt::red);
    for (const bool note : {false, true}) {
        Shown shown(render, note ? std::optional(QStringLiteral("Data changed since this was drawn")) : std::nullopt);
        shown.hoverAt({430, 100});
        const QImage image = shown.view.frame()->grab().toImage();
        // This pixel near the bottom left corner is clear of the card and the rule. The picture is
        // plain red, so another colour here can come only from the dimming.
        const QColor chart = image.pixelColor(20, 280);
        EXPECT_EQ(chart == QColor(Qt::red), !note) << test::hex(chart);
        const auto card = shown.view.hoverOverlay(shown.view.frame()->size())->cardRect.toRect();
        // The sample sits 4 pixels inside the right edge of the card at mid-height, near the
        // border and away from the text. It must have the full panel colour with and without a
        // note.
        EXPECT_EQ(test::hex(image.pixelColor(card.center() + QPoint(card.width() / 2 - 4, 0))),
            test::hex(Palette::panelBackground())) << note;
    }
}

// The card's shadow is 6% black blurred by 16 points: it fades out as a blur does, fast near the card
// and slowly further out, where layered steps would fade by the same amount at every point.
TEST(RenderedChartViewTest, TheCardCastsABlurredShadow)
{
    ChartRender render = fullRender();
    render.lightSVG.reset();
    render.darkSVG.reset();
    // On white, 255 minus the grey of a pixel is the darkness of the shadow alone.
    render.png = pngOf(Qt::white);
    Shown shown(render);
    shown.hoverAt({430, 100});
    const QImage image = shown.view.frame()->grab().toImage();
    const QRect card = shown.view.hoverOverlay(shown.view.frame()->size())->cardRect.toRect();
    // Leftwards from the middle of the card's left edge, away from the rule and the dots.
    std::vector<int> shade;
    // The first entry is one pixel outside the card and the last is twenty pixels out.
    for (int out = 1; out <= 20; ++out)
        shade.push_back(255 - qGray(image.pixel(card.left() - out, card.center().y())));
    std::string shades;
    for (const int s : shade)
        shades += std::to_string(s) + ' ';
    // The drop from 1 to 3 pixels out must exceed the drop from 5 to 7, which equal steps would
    // fail. The shadow is still there at 7 pixels and gone at 20. Read from the far end the values
    // may not fall, though neighbours may be equal.
    EXPECT_GT(shade[0] - shade[2], shade[4] - shade[6]) << shades;
    EXPECT_GT(shade[6], 0) << shades;
    EXPECT_EQ(shade[19], 0) << shades;
    EXPECT_TRUE(std::is_sorted(shade.rbegin(), shade.rend())) << shades;
}

TEST(RenderedChartViewTest, ShowsAtTheRenderedAspectAndAtMostOneAndAHalfTimesWider)
{
    // The view is offered 2000, but the frame stops at 1.6 times the render: 800 becomes 1280 and
    // 400 becomes 640. It stays at the left edge, and the labels are scaled by the same factor so
    // that they keep their places on the drawing.
    ChartRender wide = fullRender();
    wide.width = 800;
    wide.height = 400;
    Shown shown(wide, std::nullopt, nullptr, 2000);
    EXPECT_EQ(shown.view.frame()->width(), 1280);
    EXPECT_EQ(shown.view.frame()->x(), 0);
    EXPECT_EQ(shown.view.frame()->height(), 640);
    EXPECT_EQ(shown.view.frame()->accessibleName(), "Monthly sales");

    const ChartLabelsOverlay* labels = shown.view.frame()->findChild<ChartLabelsOverlay*>();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->labels().size(), 4u);
    EXPECT_DOUBLE_EQ(labels->scale(), 1.6);

    // Without a title the accessible name falls back to a general word, and without a caption no
    // caption widget is created.
    RenderedChartView bare(fullRender(), std::nullopt, std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(bare.frame()->accessibleName(), "Chart");
    EXPECT_FALSE(bare.findChild<QWidget*>(QStringLiteral("renderedChartCaption")));
}

TEST(RenderedChartViewTest, AsksForANewRenderOnceTheWidthSettlesAQuarterAway)
{
    // The target is rounded up to a multiple of 40, so 700 gives 720. A new render is due once the
    // width is more than a quarter off: 700 against 600 is a sixth, 780 is 30 percent. A width of
    // 0 asks for nothing.
    EXPECT_EQ(RenderedChartView::rerenderTarget(700), 720);
    EXPECT_FALSE(RenderedChartView::rerenderNeeded(700, 600));
    EXPECT_TRUE(RenderedChartView::rerenderNeeded(780, 600));
    EXPECT_FALSE(RenderedChartView::rerenderNeeded(0, 600));

    std::vector<qint64> asked;
    // The callback writes into a vector declared before the view, so the vector outlives it.
    Shown shown(fullRender(), std::nullopt, [&asked](qint64 width) { asked.push_back(width); }, 700);
    EXPECT_EQ(shown.view.drawnWidth(), 700);
    EXPECT_EQ(shown.view.rerenderWaits(), 0);
    // 780 and 790 both round up to 800, so the second leaves the running wait alone. 805 rounds up
    // to 840 and starts a new wait, which replaces the first: 840 alone is asked for.
    shown.view.setDrawnWidth(780);
    EXPECT_EQ(shown.view.rerenderWaits(), 1);
    shown.view.setDrawnWidth(790);
    EXPECT_EQ(shown.view.rerenderWaits(), 1); // still the 800 step
    // The delay is set before the width that is to use it. Even at zero the request waits for the
    // event loop, which is why nothing has been asked until events are processed.
    shown.view.setRerenderDelay(std::chrono::milliseconds(0));
    shown.view.setDrawnWidth(805);
    EXPECT_EQ(shown.view.rerenderWaits(), 2);
    EXPECT_TRUE(asked.empty());
    QApplication::processEvents();
    EXPECT_EQ(asked, std::vector<qint64>{840});

    // The new render at that width asks nothing more.
    ChartRender wider = fullRender();
    // The view is 805 wide at this point, well within a quarter of 840.
    wider.width = 840;
    shown.view.setRender(wider);
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(shown.view.pointer() == std::nullopt);

    // Not yet laid out: nothing is asked.
    RenderedChartView hidden(fullRender(), std::nullopt, std::nullopt, std::nullopt, [&asked](qint64 w) { asked.push_back(w); });
    hidden.setRerenderDelay(std::chrono::milliseconds(0));
    // 900 against a render of 600 would be far enough for a request, so it is the missing layout
    // that holds it back.
    hidden.setDrawnWidth(900);
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 1u);
}

TEST(RenderedChartViewTest, FindsTheHoveredPointsNearThePlot)
{
    Shown shown(fullRender());
    // At this width one frame pixel is one chart unit, so the pointer positions below can be
    // compared with the fixture directly.
    ASSERT_EQ(shown.view.frame()->width(), 600);
    EXPECT_FALSE(shown.view.hoverHit(600));
    // The plot starts at 40. A pointer 3 units outside it still finds the points at its edge, one
    // of each series, while 5 units outside is too far.
    shown.hoverAt({37, 100});
    const auto near = shown.view.hoverHit(600);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->hits.size(), 2u);
    // The description has one part per hit, in series order. Both parts read sales 100 because the
    // two points share a row, and the area series is called a band.
    EXPECT_EQ(shown.view.frame()->accessibleDescription(),
        QString::fromUtf8("sales · month 2024-01 · sales 100; range band · month 2024-01 · sales 100"));
    shown.hoverAt({35, 100});
    EXPECT_FALSE(shown.view.hoverHit(600));
    EXPECT_FALSE(shown.view.hoverHit(0));
    // Leaving the frame clears the pointer, so no readout stays behind.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(shown.view.frame(), &leave);
    EXPECT_FALSE(shown.view.pointer());
}

TEST(RenderedChartViewTest, LaysOutTheRuleDotsAndCard)
{
    Shown shown(fullRender());
    // The pointer snaps to the nearest x, 170, and its height doesn't have to lie in the plot,
    // which ends at 260. The rule covers the full plot height at that x.
    shown.hoverAt({172, 290});
    auto overlay = shown.view.hoverOverlay({600, 300});
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->rule, QRectF(170, 20, 1, 240));
    // The area series has no dot.
    ASSERT_EQ(overlay->dots.size(), 1u);
    EXPECT_EQ(overlay->dots[0].center, QPointF(170, 150));
    ASSERT_TRUE(overlay->card.title);
    // The month moves into the title and is therefore left out of the lines below.
    EXPECT_EQ(*overlay->card.title, "2024-02");
    ASSERT_EQ(overlay->card.lines.size(), 2u);
    EXPECT_EQ(overlay->card.lines[0].text, QString::fromUtf8("sales · sales 150"));
    EXPECT_EQ(overlay->card.lines[1].text, QString::fromUtf8("range band · sales 150"));
    // The card starts 8 units right of the rule, 170 + 8.
    EXPECT_EQ(overlay->cardRect.left(), 178);
    EXPECT_EQ(overlay->cardRect.top(), 220); // 10 points from the bottom
    EXPECT_EQ(overlay->cardRect.size(), RenderedChartView::readoutCardSize(overlay->card));

    // Near the top the card is held at the edge of the frame instead of being moved out of it.
    shown.hoverAt({300, 10});
    overlay = shown.view.hoverOverlay({600, 300});
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->cardRect.left(), 308); // at the middle: right of the rule
    EXPECT_EQ(overlay->cardRect.top(), 0);

    shown.hoverAt({430, 100});
    overlay = shown.view.hoverOverlay({600, 300});
    ASSERT_TRUE(overlay);
    // Past the middle the card changes sides so that it stays in view, and now ends 8 units before
    // the rule, at 430 - 8.
    EXPECT_DOUBLE_EQ(overlay->cardRect.right(), 422);
}

TEST(RenderedChartViewTest, TitlesTheCardOnlyFromAUsableRow)
{
    ChartRender render = fullRender();
    // The first row exists but is empty. The second point names series 5 and row 9, while there
    // are two of each, so both lookups have to be bounds-checked.
    render.hover->rows = {{}, {{"month", "2024-02"}}};
    render.hover->points = {{40, 200, 0, 0}, {170, 150, 5, 9}};
    Shown shown(render);
    shown.hoverAt({40, 100});
    auto overlay = shown.view.hoverOverlay({600, 300});
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->card.title);
    shown.hoverAt({170, 100});
    overlay = shown.view.hoverOverlay({600, 300});
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->card.title);
    // An unknown series gives no dot and no swatch, but the point still keeps its line in the
    // card.
    EXPECT_TRUE(overlay->dots.empty());
    ASSERT_EQ(overlay->card.lines.size(), 1u);
    EXPECT_FALSE(overlay->card.lines[0].swatch);
}

TEST(RenderedChartViewTest, BrightensKnownSeriesColoursInTheDark)
{
    // A listed colour changes to its brighter partner just in the dark, and an unlisted hex colour
    // stays as written. Text that isn't a hex colour, such as a colour name or nothing, falls back
    // to grey.
    const struct {
        const char* written;
        bool dark;
        QRgb drawn;
    } cases[] = {{"#1d4ed8", true, 0x60A5FA}, {"#1d4ed8", false, 0x1D4ED8}, {"#123456", true, 0x123456},
                 {"", false, 0x888888}, {"steelblue", true, 0x888888}};
    for (const auto& row : cases) {
        // The mask removes the alpha byte, which the expected numbers don't have.
        EXPECT_EQ(RenderedChartView::seriesColor(QString::fromLatin1(row.written), row.dark).rgb() & 0xFFFFFF, row.drawn)
            << row.written;
    }
}

TEST(RenderedChartViewTest, Screenshots)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, Palette::pageBackground());
        page.setPalette(palette);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(24, 24, 24, 24);
        // Adding the view to the layout makes the page its parent, and the page deletes it at the
        // end of each round.
        auto* view = new RenderedChartView(fullRender(), QStringLiteral("Monthly sales with its range"),
            QStringLiteral("Drawn by Python on this Mac"), std::nullopt, nullptr);
        layout->addWidget(view);
        page.resize(700, 460);
        page.show();
        QApplication::processEvents();
        // This point lies near the middle of the plot, close enough to a month for the card to
        // appear in the picture.
        const QPointF at(300, 120);
        QMouseEvent move(QEvent::MouseMove, at, view->frame()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->frame(), &move);
        // This guards the dereference of the overlay further down.
        ASSERT_TRUE(view->hoverOverlay(view->frame()->size()));
        const QImage image = test::takeScreenshot(page, dark ? "rendered-chart-dark" : "rendered-chart-light");
        EXPECT_FALSE(test::isBlank(image));
        // The card's surface shows beside the rule.
        const auto card = view->hoverOverlay(view->frame()->size())->cardRect.toRect();
        // The card is laid out in frame coordinates but the image shows the page, so the point has
        // to be mapped across the margins.
        const QPoint inside = view->frame()->mapTo(&page, card.center() + QPoint(card.width() / 2 - 4, 0));
        EXPECT_EQ(test::hex(image.pixelColor(inside)), test::hex(Palette::panelBackground()));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
