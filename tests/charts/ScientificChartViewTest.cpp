/*
 * Builds chart views from Vega-Lite definitions and checks their labels, hover readout, redrawing
 * and rendered images. A definition goes through ChartModel::make() into a model, the view takes
 * the model with an optional caption and provenance, and the tests read the canvas's scene and
 * plot rectangle back. The appearance override is shared state, so the tests that set it also
 * clear it at their end.
 */
#include "charts/views/ScientificChartCanvas.h"
#include "charts/views/ScientificChartView.h"

#include "support/EqualDigitsChecks.h"
#include "support/Screenshot.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Translates with no data cells, so a definition must carry its values inline. If translation
// fails, the check reports the definition and an empty model is returned, because std::get on the
// other alternative would throw.
ChartModel modelOf(const char* chartDefinition)
{
    const ChartTranslation result = ChartModel::make(QString::fromUtf8(chartDefinition), {});
    EXPECT_TRUE(std::holds_alternative<ChartModel>(result)) << chartDefinition;
    return std::holds_alternative<ChartModel>(result) ? std::get<ChartModel>(result) : ChartModel{};
}

// Three months for two regions. The field w serves as a numeric x: north has 2, 3 and 4, south has
// 1, 2 and 3. Both regions therefore have a value at 3, which the hover test relies on.
constexpr const char* salesValues = R"([
    {"m": "Jan", "p": "north", "v": 4, "w": 2}, {"m": "Jan", "p": "south", "v": 3, "w": 1},
    {"m": "Feb", "p": "north", "v": 6, "w": 3}, {"m": "Feb", "p": "south", "v": 2, "w": 2},
    {"m": "Mar", "p": "north", "v": 5, "w": 4}, {"m": "Mar", "p": "south", "v": 7, "w": 3}])";

// Mark and encoding are pasted in as raw JSON, so a plain mark name must bring its own quotes, as
// in R"("bar")". The title is pasted between quotes and must not contain an unescaped one.
std::string chartDefinition(const char* mark, const char* encoding, const char* title = "Sales")
{
    return std::string(R"({"title": {"text": ")") + title + R"(", "subtitle": "By month"}, "data": {"values": )" + salesValues
        + R"(}, "mark": )" + mark + R"(, "encoding": )" + encoding + "}";
}

TEST(ScientificChartViewTest, LaysOutHeaderReadoutAndFooter)
{
    ScientificChartView titled(modelOf(chartDefinition(R"("bar")", R"({"x": {"field": "m", "sort": ["Jan", "Feb", "Mar"]}, "y": {"field": "v", "aggregate": "sum"}})").c_str()),
                               QStringLiteral("Units sold"), QStringLiteral("From the sales cell"));
    EXPECT_EQ(titled.findChild<QLabel*>("chartTitle")->text(), "Sales");
    EXPECT_EQ(titled.findChild<QLabel*>("chartSubtitle")->text(), "By month");
    EXPECT_EQ(titled.findChild<QLabel*>("chartCaption")->text(), "Units sold");
    EXPECT_EQ(titled.findChild<QLabel*>("chartProvenance")->text(), "From the sales cell");
    ASSERT_TRUE(titled.readoutLabel());
    // Before a hover the readout exists but holds a single space, and it is hidden from assistive
    // technology so that a screen reader doesn't stop at a blank label.
    EXPECT_EQ(titled.readoutLabel()->text(), " ");
    EXPECT_TRUE(accessibility::isHidden(titled.readoutLabel()));
    test::expectEqualDigitsLabel(*titled.readoutLabel());
    EXPECT_EQ(titled.chart()->height(), 260);

    // This definition has a subtitle but no title, and a subtitle alone doesn't bring up the
    // header. With neither caption nor provenance there is no footer either.
    ScientificChartView bare(modelOf(R"({"subtitle": "x", "data": {"values": [{"v": 1}]}, "mark": "arc", "encoding": {"theta": {"field": "v"}}})"),
                             std::nullopt, std::nullopt);
    EXPECT_FALSE(bare.findChild<QWidget*>("chartHeader"));
    EXPECT_FALSE(bare.findChild<QWidget*>("chartFooter"));
    EXPECT_FALSE(bare.readoutLabel());
    EXPECT_EQ(bare.chart()->height(), 240);
}

TEST(ScientificChartViewTest, HoverShowsTheValuesUnderThePointerUntilItLeaves)
{
    ScientificChartView view(modelOf(chartDefinition(R"("line")", R"({"x": {"field": "w", "type": "quantitative"}, "y": {"field": "v", "type": "quantitative"}, "color": {"field": "p"}})").c_str()),
                             std::nullopt, std::nullopt);
    view.resize(480, 320);
    view.show();
    ScientificChartCanvas& canvas = *view.chart();
    // The plot rectangle is read after resize and show, because the hover position below is
    // computed from the laid-out size.
    const QRectF plot = canvas.plotRect();
    const ChartScale& x = canvas.scene().scales.x;
    // fraction() gives the place of a value along the axis, which is scaled to the plot's width to
    // get a pointer position. 3.1 lies between the data at 3 and 4, so the hover has to snap to 3,
    // where north has 6 and south has 7.
    canvas.hoverAt(QPointF(plot.left() + *x.fraction(PlotValue::number(3.1)) * plot.width(), plot.center().y()));
    EXPECT_EQ(view.hovered(), PlotValue::number(3));
    EXPECT_EQ(view.readoutLabel()->text(), QStringLiteral("3 \u00B7 north 6 \u00B7 south 7"));
    EXPECT_EQ(view.readoutLabel()->accessibleName(), view.readoutLabel()->text());
    EXPECT_FALSE(accessibility::isHidden(view.readoutLabel()));
    canvas.endHover();
    EXPECT_FALSE(view.hovered());
    EXPECT_EQ(view.readoutLabel()->text(), " ");
    EXPECT_TRUE(accessibility::isHidden(view.readoutLabel()));
}

TEST(ScientificChartViewTest, TheSceneFollowsTheAppearanceAndTheSize)
{
    ScientificChartView view(modelOf(chartDefinition(R"("bar")", R"({"x": {"field": "m"}, "y": {"field": "v", "aggregate": "sum"}})").c_str()),
                             std::nullopt, std::nullopt);
    view.resize(480, 320);
    view.show();
    ScientificChartCanvas& canvas = *view.chart();
    // Going back to light after dark catches a scene that is rebuilt for the first change but not
    // for the next.
    for (const bool dark : {false, true, false}) {
        Appearance::shared().setOverride(dark);
        // This must stop the test, since front() on an empty list is undefined.
        ASSERT_FALSE(canvas.scene().primitives.empty());
        EXPECT_EQ(canvas.scene().primitives.front().color, SystemColors::accent().current()) << dark;
    }
    Appearance::shared().setOverride(std::nullopt);
    const QRectF plot = canvas.plotRect();
    canvas.resize(canvas.width() - 100, canvas.height());
    // Taking 100 pixels off the canvas takes the same 100 off the plot, so the margins around the
    // plot must not scale with the width.
    EXPECT_EQ(canvas.plotRect().width(), plot.width() - 100);
    EXPECT_EQ(canvas.scene().plotSize, canvas.plotRect().size());
}

TEST(ScientificChartViewTest, ScreenshotsOfTheChartForms)
{
    // One entry for each chart form, and the name becomes part of the screenshot's name. The
    // layered "rule-rect" entry writes out its whole JSON because chartDefinition() can only build
    // a chart with a single mark.
    const struct {
        const char* name;
        std::string chartDefinition;
    } forms[] = {
        {"bar", chartDefinition(R"("bar")", R"({"x": {"field": "m", "sort": ["Jan", "Feb", "Mar"]}, "y": {"field": "v", "aggregate": "sum", "title": "Units"}})")},
        {"stacked-bar", chartDefinition(R"("bar")", R"({"x": {"field": "m", "sort": "none"}, "y": {"field": "v", "aggregate": "sum"}, "color": {"field": "p", "legend": {"title": "Region"}}})")},
        {"line", chartDefinition(R"({"type": "line", "point": true, "interpolate": "monotone"})", R"({"x": {"field": "w", "type": "quantitative"}, "y": {"field": "v", "type": "quantitative"}, "color": {"field": "p"}})")},
        {"area", chartDefinition(R"("area")", R"({"x": {"field": "w", "type": "quantitative"}, "y": {"field": "v", "type": "quantitative"}, "color": {"field": "p"}})")},
        {"point", chartDefinition(R"("point")", R"({"x": {"field": "w", "type": "quantitative"}, "y": {"field": "v", "type": "quantitative"}, "color": {"field": "v", "type": "quantitative"}})")},
        {"rule-rect", std::string(R"({"title": "Heat", "data": {"values": )") + salesValues + R"(}, "layer": [
            {"mark": "rect", "encoding": {"x": {"field": "m", "sort": "none"}, "y": {"field": "p"}, "color": {"field": "v", "type": "quantitative"}}},
            {"mark": {"type": "rule", "strokeDash": [4, 2]}, "encoding": {"x": {"datum": "Feb"}}}]})"},
        {"arc", chartDefinition(R"({"type": "arc", "innerRadius": 40})", R"({"theta": {"field": "v", "aggregate": "sum"}, "color": {"field": "p"}})")},
    };
    for (const auto& form : forms) {
        ScientificChartView view(modelOf(form.chartDefinition.c_str()), QStringLiteral("A caption"), QStringLiteral("From inline values"));
        view.resize(520, 400);
        view.show();
        // Without this the widget wouldn't paint its own Window colour, which is set to the page
        // background below.
        view.setAutoFillBackground(true);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            // A palette stores a fixed colour, so the page background is fetched again after each
            // change of appearance.
            QPalette page = view.palette();
            page.setColor(QPalette::Window, Palette::pageBackground());
            view.setPalette(page);
            const QImage image = test::takeScreenshot(view, QStringLiteral("chart-") + form.name + (dark ? "-dark" : "-light"));
            // The plot rectangle is relative to the canvas, so it is moved by the canvas's
            // position to fit the image of the whole view.
            const QRect plot = view.chart()->plotRect().toRect().translated(view.chart()->pos());
            // The pixel four to the left of and above the plot's corner serves as the background
            // sample. More than 200 pixels of the plot must differ from it, so an empty plot
            // fails.
            EXPECT_GT(test::pixelsUnlike(image, plot, image.pixelColor(plot.topLeft() + QPoint(-4, -4))), 200) << form.name;
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
