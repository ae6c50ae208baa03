/*
 * Checks how a mark's settings and one datum are turned into what is drawn: foreground, opacity,
 * stroke, symbol size, interpolation and the form of a stacked area. The helpers build units and
 * data with just the fields a case needs, so the remaining ones show the defaults. Much of it
 * concerns fallbacks, where a setting that is absent or unreadable must give a usable default
 * instead of failing.
 */
#include "charts/Styled.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The two colours differ, so falling back to the wrong one is noticed.
const MarkColors colors{QColor(184, 85, 32), QColor(0, 122, 255)};

ChartUnitModel unitOf(VLMarkType type)
{
    ChartUnitModel unit;
    unit.mark.type = type;
    return unit;
}

ChartMarkDatum datumOf(std::optional<PlotValue> x, std::optional<PlotValue> y)
{
    ChartMarkDatum datum;
    datum.x = std::move(x);
    datum.y = std::move(y);
    return datum;
}

TEST(ChartMarksTest, ChartColoursReadOnlyHashedHexTriplets)
{
    EXPECT_EQ(chartColor(QStringLiteral("#4C78A8")), QColor(0x4C, 0x78, 0xA8));
    // Blanks and tabs around the value are trimmed, but the newline in the list below makes it
    // unreadable.
    EXPECT_EQ(chartColor(QStringLiteral(" \t#4c78a8 ")), QColor(0x4C, 0x78, 0xA8));
    // Each digit of the short form is doubled, so 4, 8 and a become 44, 88 and AA.
    EXPECT_EQ(chartColor(QStringLiteral("#48a")), QColor(0x44, 0x88, 0xAA));
    for (const char* bad : {"4C78A8", "#4C78A8FF", "#12345", "#GGGGGG", "", "red", "#4C78A8\n"})
        EXPECT_FALSE(chartColor(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(chartColor(std::nullopt));

    ChartUnitModel line = unitOf(VLMarkType::line);
    // A colour name is not read, so the line falls back to the accent colour. A rule without a
    // colour falls back to rust instead.
    line.mark.color = QStringLiteral("red");
    EXPECT_EQ(Styled::fixedColor(line, colors), colors.accent);
    EXPECT_EQ(Styled::fixedColor(unitOf(VLMarkType::rule), colors), colors.rust);
    line.mark.color = QStringLiteral("#fff");
    EXPECT_EQ(Styled::fixedColor(line, colors), QColor(255, 255, 255));
}

TEST(ChartMarksTest, ForegroundOpacityStrokeInterpolationAndSymbols)
{
    const ChartModel model;
    ChartUnitModel line = unitOf(VLMarkType::line);
    ChartMarkDatum both = datumOf(PlotValue::number(1), PlotValue::number(2));
    // An empty series name still counts as a series, because the optional holds a value. It takes
    // precedence over the colour value, which in turn precedes the fixed colour, as the two resets
    // below show.
    both.series = QString();
    both.colorValue = 3;
    Styled styled = Styled::make(MarkForm{}, line, both, model, colors);
    EXPECT_EQ(styled.foreground.kind, MarkForeground::Kind::bySeries);
    EXPECT_EQ(styled.foreground.label, "Series");
    EXPECT_EQ(styled.symbolSize, 0);
    EXPECT_EQ(styled.stroke, MarkStroke{});
    EXPECT_EQ(styled.opacity, 1);
    both.series.reset();
    EXPECT_EQ(Styled::make(MarkForm{}, line, both, model, colors).foreground.kind, MarkForeground::Kind::byValue);
    both.colorValue.reset();
    EXPECT_EQ(Styled::make(MarkForm{}, line, both, model, colors).foreground.color, colors.accent);

    line.mark.point = true;
    // Zero is a valid opacity and must not be mistaken for a missing one.
    line.mark.opacity = 0;
    line.mark.strokeDash = std::vector<double>{};
    line.mark.strokeWidth = 3;
    styled = Styled::make(MarkForm{}, line, both, model, colors);
    EXPECT_EQ(styled.symbolSize, 36);
    EXPECT_EQ(styled.opacity, 0);
    EXPECT_TRUE(styled.stroke.dash.empty());
    EXPECT_EQ(styled.stroke.width, 3);
    // These marks have a symbol size of 36 without asking for points, whereas the line above had 0
    // until its point flag was set.
    for (const VLMarkType type : {VLMarkType::point, VLMarkType::bar, VLMarkType::area})
        EXPECT_EQ(Styled::make(MarkForm{}, unitOf(type), both, model, colors).symbolSize, 36);
    // Opacities and widths that are not finite lengths keep their defaults.
    line.mark.opacity = std::nan("");
    line.mark.strokeWidth = -1;
    // One unusable entry discards the whole dash list: the result is the default stroke, not a
    // dash of 4 alone.
    line.mark.strokeDash = std::vector<double>{4, std::nan("")};
    styled = Styled::make(MarkForm{}, line, both, model, colors);
    EXPECT_EQ(styled.opacity, 1);
    EXPECT_EQ(styled.stroke, MarkStroke{});

    const struct {
        std::optional<QString> text;
        MarkInterpolation interpolation;
    } interpolations[] = {
        {"monotone", MarkInterpolation::monotone}, {"Monotone", MarkInterpolation::linear},
        {"basis", MarkInterpolation::linear}, {"step", MarkInterpolation::stepAfter},
        {"step-after", MarkInterpolation::stepAfter}, {"step-before", MarkInterpolation::stepBefore},
        {std::nullopt, MarkInterpolation::linear},
    };
    for (const auto& c : interpolations) {
        line.mark.interpolate = c.text;
        EXPECT_EQ(markInterpolation(line), c.interpolation) << c.text.value_or("none").toStdString();
    }
}

TEST(ChartMarksTest, StackedAreasDrawUnreadableYAtZeroOverTheXText)
{
    ChartModel model;
    model.x.title = QStringLiteral("Day");
    ChartUnitModel area = unitOf(VLMarkType::area);
    area.stacking = StackMode::unstacked;
    // The date has to become category text on the x axis, and the missing y is drawn at 0. As the
    // model has a title for x only, the y label falls back to "y".
    const ChartMarkDatum datum = datumOf(PlotValue::date(utcMidnight(2024, 5, 2)), std::nullopt);
    const MarkForm form = ScientificMark{area, datum, model}.stackedArea();
    EXPECT_EQ(form.kind, MarkForm::Kind::area);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(form.x, (Plottable{"Day", PlotValue::category("May 2, 2024")}));
    EXPECT_EQ(form.y, (Plottable{"y", PlotValue::number(0)}));
    EXPECT_EQ(form.series, (Plottable{"Group", PlotValue::category("")}));
    // An unstacked unit gives an empty stacking value, while the normalized mode below is passed
    // on unchanged.
    EXPECT_FALSE(form.stacking);
    area.stacking = StackMode::normalized;
    const ChartMarkDatum typed = datumOf(PlotValue::category("a"), PlotValue::number(2));
    EXPECT_EQ((ScientificMark{area, typed, model}.stackedArea().stacking), StackMode::normalized);
}

} // namespace
} // namespace keldra
