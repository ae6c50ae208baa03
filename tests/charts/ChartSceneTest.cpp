/*
 * Checks the path from a chart model to drawn primitives and to hover text. Small builders make
 * data, units and models by hand, so no chart definition is parsed. The tests then cover large
 * layers drawn as one plot, the thinning of long lines, the choice of axis scales, the stacking of
 * bars and the lookup of the nearest x. ChartScene::make takes the model with a pixel size, and
 * its y grows downwards, so a bar's top is the smaller number. ChartHover takes the model alone
 * and is given a scale with each query.
 */
#include "charts/ChartHover.h"
#include "charts/ChartScene.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

const MarkColors sceneColors{QColor(184, 85, 32), QColor(0, 122, 255)};

// The id is left at its default, since unitOf numbers the data afterwards. No series is distinct
// from a series with an empty name.
ChartMarkDatum datumAt(std::optional<PlotValue> x, std::optional<PlotValue> y, std::optional<QString> series = std::nullopt)
{
    ChartMarkDatum datum;
    datum.x = std::move(x);
    datum.y = std::move(y);
    datum.series = std::move(series);
    return datum;
}

// Ids are positions in the data and replace whatever was set before. The dated layer below builds
// its x values from them.
ChartUnitModel unitOf(VLMarkType type, std::vector<ChartMarkDatum> data)
{
    ChartUnitModel unit;
    unit.mark.type = type;
    unit.data = std::move(data);
    for (std::size_t i = 0; i < unit.data.size(); ++i)
        unit.data[i].id = qint64(i);
    return unit;
}

// The x values rise by one and y cycles through 0 to 6, so every datum is complete and has a
// numeric x.
ChartUnitModel manyPoints(VLMarkType type, std::size_t count)
{
    std::vector<ChartMarkDatum> data;
    for (std::size_t i = 0; i < count; ++i)
        data.push_back(datumAt(PlotValue::number(double(i)), PlotValue::number(double(i % 7))));
    return unitOf(type, std::move(data));
}

// Categories, series and domains stay unset; a test that needs them sets them on the returned
// model. Passing an x kind matters for bars over names, because the default is quantitative.
ChartModel modelOf(std::vector<ChartUnitModel> units, std::optional<ScaleKind> xKind = ScaleKind::quantitative)
{
    ChartModel model;
    model.units = std::move(units);
    model.x.kind = xKind;
    model.y.kind = ScaleKind::quantitative;
    return model;
}

TEST(VectorizedPointsTest, OnlyLargeLineAndPointLayersOfOneKindOfXDrawAsOnePlot)
{
    // The limit is exclusive: 1000 points are still drawn one by one, 1001 become a single plot.
    EXPECT_FALSE(VectorizedPoints::points(manyPoints(VLMarkType::line, 1000)));
    EXPECT_TRUE(VectorizedPoints::points(manyPoints(VLMarkType::line, 1001)));
    for (const VLMarkType type : {VLMarkType::bar, VLMarkType::area, VLMarkType::rule, VLMarkType::rect, VLMarkType::arc})
        EXPECT_FALSE(VectorizedPoints::points(manyPoints(type, 5000)));

    ChartUnitModel coloured = manyPoints(VLMarkType::point, 5000);
    // A single datum with its own colour, deep inside the layer, is enough to rule out the shared
    // plot.
    coloured.data[2500].colorValue = 1;
    EXPECT_FALSE(VectorizedPoints::points(coloured));

    ChartUnitModel dated = manyPoints(VLMarkType::line, 1500);
    // Ids run from 0 to 1499, so this gives one distinct date per hour.
    for (ChartMarkDatum& datum : dated.data)
        datum.x = PlotValue::date(utcMidnight(2024, 1, 1) + std::chrono::hours(datum.id));
    const auto dates = VectorizedPoints::points(dated);
    ASSERT_TRUE(dates);
    EXPECT_EQ(std::get<std::vector<VectorizedPoints::DatePoint>>(*dates).size(), 1500u);
    // All x values must be of one kind, because the result holds a vector of a single point type.
    // One number or category among 1500 dates rejects the layer.
    for (const PlotValue& intruder : {PlotValue::number(3), PlotValue::category("c")}) {
        ChartUnitModel mixed = dated;
        mixed.data[700].x = intruder;
        EXPECT_FALSE(VectorizedPoints::points(mixed));
    }
    ChartUnitModel missingY = manyPoints(VLMarkType::line, 2000);
    // The gap sits in the last datum, so a check that looked at just the first points would miss
    // it.
    missingY.data.back().y.reset();
    EXPECT_FALSE(VectorizedPoints::points(missingY));

    ChartUnitModel oneSeries = manyPoints(VLMarkType::line, 2000);
    oneSeries.data[10].series = QStringLiteral("A");
    const ChartModel model = modelOf({oneSeries});
    const std::vector<VectorizedLayer> layers = vectorizedLayers(model);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_TRUE(layers[0].hasSeries());
    // A layer drawn as one plot must yield no single marks, or its points would be drawn twice.
    EXPECT_TRUE(markItems(model, VLMarkType::line).empty());
    // Two lines: series A and the empty name.
    EXPECT_EQ(ChartScene::make(model, QSizeF(400, 200), sceneColors).primitives.size(), 2u);

    ChartUnitModel dashed = manyPoints(VLMarkType::line, 2000);
    dashed.mark.strokeDash = std::vector<double>{4, 2};
    dashed.mark.interpolate = QStringLiteral("step-before");
    // Asking for point markers adds no primitives here: the scene still holds the one stroke, with
    // its dash pattern kept.
    dashed.mark.point = true;
    const ChartScene plot = ChartScene::make(modelOf({dashed}), QSizeF(400, 200), sceneColors);
    ASSERT_EQ(plot.primitives.size(), 1u);
    EXPECT_EQ(plot.primitives[0].shape, ScenePrimitive::Shape::stroke);
    EXPECT_EQ(plot.primitives[0].stroke.dash, std::vector<double>({4, 2}));
    // A step before each point: every second element of the path moves vertically first.
    const QPainterPath& path = plot.primitives[0].path;
    ASSERT_GT(path.elementCount(), 2);
    EXPECT_EQ(path.elementAt(1).x, path.elementAt(0).x);
}

TEST(VectorizedPointsTest, ThinnedLinesKeepEachColumnsExtremesInOrder)
{
    // The first hundred points share the pixel column from 10 to 11, and the last one lies alone
    // in the next column. The crowded column shrinks to its first, lowest, highest and last point,
    // which with the lone point makes five.
    std::vector<QPointF> points;
    for (int i = 0; i < 100; ++i)
        points.emplace_back(10 + i / 100.0, std::sin(i) * 50);
    points.emplace_back(11.5, 3);
    const std::vector<QPointF> thinned = decimatedPolyline(points);
    ASSERT_EQ(thinned.size(), 5u);
    EXPECT_EQ(thinned.front(), points.front());
    EXPECT_EQ(thinned[3], points[99]);
    EXPECT_EQ(thinned.back(), points.back());
    double low = 1e9, high = -1e9;
    for (int i = 0; i < 100; ++i)
        low = std::min(low, points[std::size_t(i)].y()), high = std::max(high, points[std::size_t(i)].y());
    // Whichever extreme comes first in the data comes first in the result, so the test takes the
    // minimum and maximum of the two middle points instead of assuming an order.
    EXPECT_EQ(std::min(thinned[1].y(), thinned[2].y()), low);
    EXPECT_EQ(std::max(thinned[1].y(), thinned[2].y()), high);
}

TEST(AxisScalesTest, ScalesFollowTheModelsAxes)
{
    const AxisExtent fifties{{PlotValue::number(50), PlotValue::number(60)}, false};
    ChartAxisModel axis;
    axis.kind = ScaleKind::quantitative;
    // An explicit domain wins over the data: the axis spans 0 to 100 although the values lie
    // between 50 and 60.
    axis.domain = std::pair(0.0, 100.0);
    axis.includesZero = false;
    ChartScale scale = AxisScales::scale(axis, fifties);
    EXPECT_EQ(scale.type, ChartScale::Type::linear);
    EXPECT_EQ(std::pair(scale.lower, scale.upper), std::pair(0.0, 100.0));

    axis.domain.reset();
    axis.includesZero = true;
    scale = AxisScales::scale(axis, fifties);
    EXPECT_EQ(scale.lower, 0);
    // The upper end may be rounded up to a neat value, so the test asks just that 60 still fits.
    EXPECT_GE(scale.upper, 60);
    axis.includesZero = false;
    EXPECT_GT(AxisScales::scale(axis, fifties).lower, 0);

    axis.log = true;
    EXPECT_EQ(AxisScales::scale(axis, fifties).type, ChartScale::Type::log);
    axis.domain = std::pair(1.0, 1000.0);
    scale = AxisScales::scale(axis, fifties);
    EXPECT_EQ(scale.type, ChartScale::Type::log);
    // On a log scale from 1 to 1000, 10 is one of three decades up, hence a third.
    EXPECT_DOUBLE_EQ(*scale.fraction(PlotValue::number(10)), 1.0 / 3);

    ChartAxisModel temporal;
    temporal.kind = ScaleKind::temporal;
    // A numeric domain has no effect on a temporal axis; the ends come from the dates. These are
    // passed latest first to show that their order does not matter.
    temporal.domain = std::pair(0.0, 1.0);
    const Timestamp a = utcMidnight(2024, 1, 1), b = utcMidnight(2024, 3, 1);
    scale = AxisScales::scale(temporal, AxisExtent{{PlotValue::date(b), PlotValue::date(a)}, false});
    EXPECT_EQ(scale.type, ChartScale::Type::time);
    EXPECT_EQ(*scale.fraction(PlotValue::date(a)), 0);
    EXPECT_EQ(*scale.fraction(PlotValue::date(b)), 1);

    // Within a day the ticks read hours in the locale's own clock: 12-hour in English (United States).
    const AxisExtent morning{{PlotValue::date(a), PlotValue::date(a + std::chrono::hours(5))}, false};
    // Labels follow the default QLocale, which EnglishChartLocale sets before the tests run.
    // Without it the pattern below would depend on the machine.
    const std::vector<ChartTick> hours = AxisScales::scale(temporal, morning).ticks();
    ASSERT_FALSE(hours.empty());
    // Locale data may put an ordinary space or the narrow no-break space U+202F before AM, so both
    // are accepted. The optional 1 lets 12:00 for midnight match.
    const QRegularExpression twelveHour(QStringLiteral("^1?[0-9]:00[\\s\u202F]AM$"));
    for (const ChartTick& tick : hours)
        EXPECT_TRUE(twelveHour.match(tick.label).hasMatch()) << tick.label.toStdString();

    ChartAxisModel nominal;
    nominal.kind = ScaleKind::nominal;
    // The model's order is used as it stands; the scale does not sort categories again.
    nominal.categories = {"c", "a", "b"};
    scale = AxisScales::scale(nominal, {});
    std::vector<QString> ticks;
    for (const ChartTick& tick : scale.ticks())
        ticks.push_back(tick.label);
    EXPECT_EQ(ticks, nominal.categories);
    // An unknown category, or a number on a category axis, has no position at all rather than a
    // default one.
    EXPECT_FALSE(scale.fraction(PlotValue::category("z")));
    EXPECT_FALSE(scale.fraction(PlotValue::number(1)));

    // A series takes its colour from its place in this list, so reordering the list recolours the
    // chart.
    const AxisScales series{{}, {}, {"first", "second", "third"}};
    EXPECT_EQ(series.seriesColor("first"), chartCategoricalColors()[0]);
    EXPECT_EQ(series.seriesColor("third"), chartCategoricalColors()[2]);
}

TEST(ChartSceneTest, BarsStackPerPositionAndNormalize)
{
    std::vector<ChartMarkDatum> data{datumAt(PlotValue::category("a"), PlotValue::number(2), "p"),
                                     datumAt(PlotValue::category("a"), PlotValue::number(6), "q"),
                                     datumAt(PlotValue::category("b"), PlotValue::number(4), "p")};
    ChartModel model = modelOf({unitOf(VLMarkType::bar, data)}, ScaleKind::nominal);
    model.x.categories = {"a", "b"};
    model.series = {"p", "q"};
    const QSizeF size(200, 100);
    // Position a stacks 2 and 6, so the axis ends at 8. In 100 pixels the first bar covers 2/8,
    // from 100 up to 75, and the second covers the remaining 75.
    ChartScene scene = ChartScene::make(model, size, sceneColors);
    EXPECT_EQ(scene.scales.y.lower, 0);
    EXPECT_EQ(scene.scales.y.upper, 8);
    ASSERT_EQ(scene.primitives.size(), 3u);
    EXPECT_DOUBLE_EQ(scene.primitives[0].rect.bottom(), 100);
    EXPECT_DOUBLE_EQ(scene.primitives[0].rect.top(), 75);
    EXPECT_DOUBLE_EQ(scene.primitives[1].rect.bottom(), 75);
    EXPECT_DOUBLE_EQ(scene.primitives[1].rect.top(), 0);
    EXPECT_EQ(scene.primitives[1].color, chartCategoricalColors()[1]);
    // Two positions share 200 pixels, 100 each, and a bar fills 0.8 of its share: 80 pixels.
    EXPECT_DOUBLE_EQ(scene.primitives[0].rect.width(), 200 / 2 * 0.8);

    model.units[0].stacking = StackMode::normalized;
    scene = ChartScene::make(model, size, sceneColors);
    EXPECT_EQ(scene.scales.y.upper, 1);
    // Position b holds a single bar of 4, which is 4/4 of its own total and so reaches the top.
    EXPECT_DOUBLE_EQ(scene.primitives[2].rect.top(), 0);
    model.units[0].stacking = StackMode::unstacked;
    scene = ChartScene::make(model, size, sceneColors);
    // Unstacked bars all start at the baseline, so the second one now begins at 100 instead of at
    // 75.
    EXPECT_DOUBLE_EQ(scene.primitives[1].rect.bottom(), 100);
}

TEST(ChartSceneTest, PositionsThatCannotBePlacedNeverReachPixels)
{
    const double nan = std::nan("");
    // Three of the four data cannot be placed: a NaN x, an infinite y and a category on a numeric
    // axis. They must also stay out of the scale's ends, or the one good point would get a
    // position that is not finite.
    ChartModel model = modelOf({unitOf(VLMarkType::point, {datumAt(PlotValue::number(nan), PlotValue::number(1)),
                                                            datumAt(PlotValue::number(1), PlotValue::number(1)),
                                                            datumAt(PlotValue::number(2), PlotValue::number(INFINITY)),
                                                            datumAt(PlotValue::category("c"), PlotValue::number(1))})});
    const ChartScene scene = ChartScene::make(model, QSizeF(100, 100), sceneColors);
    ASSERT_EQ(scene.primitives.size(), 1u);
    EXPECT_TRUE(std::isfinite(scene.primitives[0].rect.x()));
    EXPECT_TRUE(std::isfinite(scene.scales.x.lower) && std::isfinite(scene.scales.x.upper));
}

TEST(ChartHoverTest, NearestXAndItsReadout)
{
    ChartUnitModel first = unitOf(VLMarkType::line, {datumAt(PlotValue::number(1), PlotValue::number(5)),
                                                     datumAt(PlotValue::number(2), PlotValue::number(10), "A"),
                                                     datumAt(PlotValue::number(4), PlotValue::number(1)),
                                                     datumAt(PlotValue::number(4), std::nullopt)});
    ChartUnitModel second = unitOf(VLMarkType::line, {datumAt(PlotValue::number(2), PlotValue::number(0.5))});
    ChartModel model = modelOf({first, second});
    ChartScale scale;
    scale.type = ChartScale::Type::linear;
    scale.lower = 0;
    scale.upper = 10;
    const ChartHover hover(model);
    // On the scale from 0 to 10, 0.3 stands for x = 3, midway between 2 and 4, and the earlier
    // datum wins. 0.31 stands for 3.1, which is nearer to 4.
    EXPECT_EQ(hover.nearestX(scale, 0.3), PlotValue::number(2));
    EXPECT_EQ(hover.nearestX(scale, 0.31), PlotValue::number(4));
    // The readout gathers both layers at exactly this x. A series name goes before its value, and
    // a datum without y adds nothing, as x = 4 shows.
    EXPECT_EQ(hover.readout(PlotValue::number(2)), QStringLiteral("2 \u00B7 A 10 \u00B7 0.5"));
    EXPECT_EQ(hover.readout(PlotValue::number(4)), QStringLiteral("4 \u00B7 1"));
    // The readout needs an exact x from the data; it does not look for the nearest one itself.
    EXPECT_FALSE(hover.readout(PlotValue::number(3)));
    EXPECT_FALSE(hover.readout(std::nullopt));

    model.x.kind.reset();
    EXPECT_FALSE(ChartHover(model).nearestX(scale, 0.3));
    model.x.kind = ScaleKind::nominal;
    ChartScale bands;
    bands.type = ChartScale::Type::band;
    bands.categories = {"a", "z"};
    // Band scales answer from their own categories, not from the data: 0.75 of two bands falls in
    // the second, although the data here holds numbers.
    EXPECT_EQ(ChartHover(model).nearestX(bands, 0.75), PlotValue::category("z"));
}

TEST(ChartHoverTest, NearestXOfUnorderedDataTakesTheEarliestOfEquallyNearOnes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<ChartMarkDatum> data;
    // The values are out of order, 2 occurs twice and NaN must be ignored, so a search that trusts
    // the data's order would fail.
    for (const double x : {8.0, 2.0, nan, 6.0, 2.0})
        data.push_back(datumAt(PlotValue::number(x), PlotValue::number(1)));
    data.push_back(datumAt(PlotValue::category("c"), PlotValue::number(1)));
    const ChartModel model = modelOf({unitOf(VLMarkType::point, data)});
    ChartScale scale;
    scale.type = ChartScale::Type::linear;
    scale.lower = 0;
    scale.upper = 10;
    const ChartHover hover(model);
    const struct {
        double fraction;
        double nearest;
    } rows[] = {{0, 2}, {0.4, 2}, {0.5, 6}, {0.7, 8}, {0.69, 6}, {1, 8}};
    for (const auto& row : rows)
        EXPECT_EQ(hover.nearestX(scale, row.fraction), PlotValue::number(row.nearest)) << row.fraction;
    // Both data at x = 2 are read out, though they are not neighbours in the data.
    EXPECT_EQ(hover.readout(PlotValue::number(2)), QStringLiteral("2 \u00B7 1 \u00B7 1"));
    EXPECT_FALSE(hover.readout(PlotValue::number(nan)));

    // Nothing to measure against the pointer: the first datum's x, as before any index.
    const ChartModel categories = modelOf({unitOf(VLMarkType::point, {datumAt(PlotValue::category("c"), PlotValue::number(1))})});
    EXPECT_EQ(ChartHover(categories).nearestX(scale, 0.5), PlotValue::category("c"));
}

} // namespace
} // namespace keldra
