/*
 * Checks the translation of a JSON chart definition, with optional named data sets, into a
 * ChartModel. ChartModel::make returns either a model or an error, and the helpers unwrap one or
 * the other so that tests can state just the expected part. The tests follow the translation
 * through errors, grouping and binning, row order and ids, axes, legends and the order of
 * categories.
 */
#include "charts/ChartModel.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A failed translation is reported here and an empty model is returned, so the test carries on.
// Callers that index into the data should assert its size first.
ChartModel translated(const std::string& chartDefinition, const std::map<QString, ScientificDataset>& cells = {})
{
    const ChartTranslation result = ChartModel::make(QString::fromStdString(chartDefinition), cells);
    if (const auto* error = std::get_if<ChartTranslationError>(&result)) {
        ADD_FAILURE() << error->message.toStdString() << " for " << chartDefinition;
        return ChartModel{};
    }
    return std::get<ChartModel>(result);
}

// Success gives an empty text, which matches none of the expected sentences.
QString errorOf(const std::string& chartDefinition, const std::map<QString, ScientificDataset>& cells = {})
{
    const ChartTranslation result = ChartModel::make(QString::fromStdString(chartDefinition), cells);
    const auto* error = std::get_if<ChartTranslationError>(&result);
    return error ? error->message : QString();
}

// A one-unit chart over inline values.
std::string chart(const char* values, const char* mark, const char* encoding)
{
    // The pieces are pasted in as raw JSON, so a mark given by name has to bring its own quotation
    // marks.
    return std::string(R"({"data": {"values": )") + values + R"(}, "mark": )" + mark + R"(, "encoding": )" + encoding + "}";
}

// The result refers into the model passed in. Callers that keep the unit copy it, because the
// model from translated() is a temporary that ends with the statement. The static empty unit gives
// the reference something lasting to point to when there are no units.
const ChartUnitModel& onlyUnit(const ChartModel& model)
{
    static const ChartUnitModel none;
    return model.units.empty() ? none : model.units.front();
}

std::vector<qint64> idsOf(const ChartUnitModel& unit)
{
    std::vector<qint64> ids;
    for (const ChartMarkDatum& datum : unit.data)
        ids.push_back(datum.id);
    return ids;
}

TEST(ChartTranslationTest, FailsWithOneOfFourSentences)
{
    EXPECT_EQ(errorOf("{"), "The chart is not in the supported form.");
    EXPECT_EQ(errorOf(R"({"data": {}, "mark": "pie"})"), "The chart is not in the supported form.");
    EXPECT_EQ(errorOf(R"({"data": {"name": "sales"}, "mark": "bar"})"), "No data cell has the id \"sales\".");
    EXPECT_EQ(errorOf(R"({"data": {}})"), "The chart has no data.");
    // A layer list takes precedence over the mark beside it, so an empty list leaves the chart
    // without a mark.
    EXPECT_EQ(errorOf(R"({"data": {"values": []}, "mark": "bar", "layer": []})"), "The chart has no mark.");
    const auto named = ScientificDataset::fromCsv("k\nnamed\n");
    // The name and the inline values are both present, and the data cell wins: the category is
    // "named", not "inline".
    const ChartModel model = translated(R"({"data": {"name": "c1", "values": [{"k": "inline"}]}, "mark": "bar",
        "encoding": {"x": {"field": "k"}}})", {{"c1", *named}});
    EXPECT_EQ(model.x.categories, std::vector<QString>({"named"}));
}

TEST(ChartTranslationTest, GroupedBarsCountPerCategoryAndBinnedBarsGetTheirEnds)
{
    // Three rows make two groups in the order they first appear: a with a count of 2, then b.
    const ChartUnitModel counted = onlyUnit(translated(chart(R"([{"k": "a"}, {"k": "b"}, {"k": "a"}])", R"("bar")",
        R"({"x": {"field": "k", "type": "nominal"}, "y": {"aggregate": "count"}})")));
    ASSERT_EQ(counted.data.size(), 2u);
    EXPECT_EQ(counted.data[0].x, PlotValue::category("a"));
    EXPECT_EQ(counted.data[0].y, PlotValue::number(2));
    EXPECT_EQ(counted.data[1].id, 1);

    const ChartUnitModel binned = onlyUnit(translated(chart(R"([{"v": 0}, {"v": 3}, {"v": 7}, {"v": 12}, {"v": 95}])", R"("bar")",
        R"({"x": {"field": "v", "type": "quantitative", "bin": true}, "y": {"aggregate": "count"}})")));
    ASSERT_EQ(binned.data.size(), 3u);
    // Each row holds a bin's start, its end and its count. The values 0, 3 and 7 share the first
    // bin of width 10, and the empty bins between 20 and 90 yield no bars.
    const double expected[][3] = {{0, 10, 3}, {10, 20, 1}, {90, 100, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(binned.data[i].x, PlotValue::number(expected[i][0]));
        EXPECT_EQ(binned.data[i].x2, PlotValue::number(expected[i][1]));
        EXPECT_EQ(binned.data[i].y, PlotValue::number(expected[i][2]));
    }
    // An x2 channel of its own wins over the computed end of the bin, so the bar ends at 4.
    const ChartUnitModel ownEnd = onlyUnit(translated(chart(R"([{"v": 3, "e": 4}])", R"("bar")",
        R"({"x": {"field": "v", "type": "quantitative", "bin": true}, "x2": {"field": "e", "type": "quantitative"}, "y": {"datum": 1}})")));
    EXPECT_EQ(ownEnd.data.front().x2, PlotValue::number(4));
    // Zero bins would never end: the channel stays unbinned.
    const ChartUnitModel unbinned = onlyUnit(translated(chart(R"([{"v": 3}, {"v": 7}])", R"("point")",
        R"({"x": {"field": "v", "type": "quantitative", "bin": {"maxbins": 0}}, "y": {"datum": 1}})")));
    EXPECT_EQ(unbinned.data.front().x, PlotValue::number(3));
    EXPECT_FALSE(unbinned.data.front().x2);
}

TEST(ChartTranslationTest, LinesRunAlongXAndDroppedRowsKeepTheirIds)
{
    // Row 1 has a y that is not a number. Lines and points drop it while bars keep it, and the
    // others keep their row number as id. Lines also sort by a quantitative x: the x values 3, 1,
    // 2 of rows 0, 2, 3 give the ids 2, 3, 0. With a nominal x the rows stay in data order.
    const char* values = R"([{"x": 3, "y": 1}, {"x": 1, "y": "n/a"}, {"x": 1, "y": 2}, {"x": 2, "y": 3}])";
    const char* encoding = R"({"x": {"field": "x", "type": "quantitative"}, "y": {"field": "y", "type": "quantitative"}})";
    EXPECT_EQ(idsOf(onlyUnit(translated(chart(values, R"("line")", encoding)))), std::vector<qint64>({2, 3, 0}));
    EXPECT_EQ(idsOf(onlyUnit(translated(chart(values, R"("point")", encoding)))), std::vector<qint64>({0, 2, 3}));
    EXPECT_EQ(idsOf(onlyUnit(translated(chart(values, R"("bar")", encoding)))), std::vector<qint64>({0, 1, 2, 3}));
    EXPECT_EQ(idsOf(onlyUnit(translated(chart(values, R"("line")",
        R"({"x": {"field": "x", "type": "nominal"}, "y": {"field": "y", "type": "quantitative"}})")))), std::vector<qint64>({0, 2, 3}));
    // On the grouped path the row without y joins no group and counts in no aggregate.
    const ChartUnitModel grouped = onlyUnit(translated(chart(values, R"("bar")",
        R"({"x": {"field": "x", "type": "nominal"}, "y": {"field": "y", "type": "quantitative"}, "color": {"aggregate": "count"}})")));
    EXPECT_EQ(grouped.data.size(), 3u);
}

TEST(ChartTranslationTest, ConstantsArcsTooltipsStackingAndDateUnits)
{
    // A constant needs no rows: the rule is drawn once even over empty data. A count over no rows,
    // in contrast, gives no bar instead of a bar of zero.
    const ChartUnitModel rule = onlyUnit(translated(chart("[]", R"("rule")", R"({"y": {"datum": 5}})")));
    ASSERT_EQ(rule.data.size(), 1u);
    EXPECT_EQ(rule.data[0].y, PlotValue::number(5));
    EXPECT_TRUE(onlyUnit(translated(chart("[{}]", R"("bar")", "{}"))).data.empty());
    EXPECT_TRUE(onlyUnit(translated(chart("[]", R"("bar")", R"({"y": {"aggregate": "count"}})"))).data.empty());

    // The slice for b has no numeric value to add up and is left out, while the two rows of a sum
    // to 3.
    const ChartUnitModel arc = onlyUnit(translated(chart(R"([{"c": "a", "v": 1}, {"c": "a", "v": 2}, {"c": "b", "v": "x"}])",
        R"("arc")", R"({"theta": {"field": "v", "aggregate": "sum"}, "color": {"field": "c", "type": "nominal"}})")));
    ASSERT_EQ(arc.data.size(), 1u);
    EXPECT_EQ(arc.data[0].theta, 3);
    EXPECT_EQ(arc.data[0].series, QStringLiteral("a"));

    // A plain field in the tooltip takes part in the grouping, so the one category splits into n =
    // 1 and n = 2.
    const ChartUnitModel tips = onlyUnit(translated(chart(R"([{"x": "a", "n": 1}, {"x": "a", "n": 2}, {"x": "a", "n": 1}])",
        R"("bar")", R"({"x": {"field": "x"}, "y": {"aggregate": "count"}, "tooltip": [{"field": "n"}]})")));
    EXPECT_EQ(tips.data.size(), 2u);

    // The stack setting is honoured on x as well as on y. The date unit comes from x when x is
    // temporal, even if x has no unit, and so the year on y is passed over in the fifth case. Just
    // when x is not temporal does y decide.
    const struct {
        const char* encoding;
        StackMode stacking;
        std::optional<CalendarComponent> dateUnit;
    } cases[] = {
        {R"({"y": {"datum": 1, "stack": "normalize"}})", StackMode::normalized, std::nullopt},
        {R"({"y": {"datum": 1}, "x": {"datum": 1, "stack": false}})", StackMode::unstacked, std::nullopt},
        {R"({"y": {"datum": 1}})", StackMode::standard, std::nullopt},
        {R"({"x": {"datum": "2024", "type": "temporal", "timeUnit": "yearmonth"}})", StackMode::standard, CalendarComponent::month},
        {R"({"x": {"datum": "2024", "type": "temporal"}, "y": {"datum": "2024", "type": "temporal", "timeUnit": "year"}})",
         StackMode::standard, std::nullopt},
        {R"({"x": {"datum": "a", "type": "nominal"}, "y": {"datum": "2024", "type": "temporal", "timeUnit": "yearweek"}})",
         StackMode::standard, CalendarComponent::weekOfYear},
    };
    for (const auto& c : cases) {
        const ChartUnitModel unit = onlyUnit(translated(chart("[]", R"("bar")", c.encoding)));
        EXPECT_EQ(unit.stacking, c.stacking) << c.encoding;
        EXPECT_EQ(unit.dateUnit, c.dateUnit) << c.encoding;
    }
}

TEST(ChartTranslationTest, AxesTakeTheFirstLayerThatNamesAField)
{
    // The rule's x is a constant and names no field, so the title, kind and zero setting come from
    // the second layer.
    const ChartModel layered = translated(R"({"data": {"values": [{"k": 1, "v": 2}]},
        "layer": [{"mark": "rule", "encoding": {"x": {"datum": 0}}},
                  {"mark": "point", "encoding": {"x": {"field": "k", "type": "quantitative", "title": "Key", "scale": {"zero": false}},
                                                 "y": {"field": "v", "type": "quantitative", "axis": {"title": null}}}}]})");
    EXPECT_EQ(layered.x.title, QStringLiteral("Key"));
    EXPECT_EQ(layered.x.kind, ScaleKind::quantitative);
    EXPECT_FALSE(layered.x.includesZero);
    // A null title removes the title alone; the axis stays visible. A null axis, as in the chart
    // without x below, hides the axis along with its title.
    EXPECT_FALSE(layered.y.title);
    EXPECT_FALSE(layered.y.hidden);

    // Counts are numbers: an aggregate without a type scales from zero, not as categories.
    const ChartModel counts = translated(chart(R"([{"k": "a"}])", R"("bar")", R"({"x": {"field": "k"}, "y": {"aggregate": "count"}})"));
    EXPECT_EQ(counts.y.kind, ScaleKind::quantitative);
    EXPECT_TRUE(counts.y.includesZero);
    EXPECT_TRUE(counts.y.categories.empty());

    const ChartModel noX = translated(chart(R"([{"v": 1}])", R"("bar")", R"({"y": {"field": "v", "type": "quantitative", "axis": null}})"));
    // With no x channel the axis must equal a default one, so nothing from y may leak into it.
    EXPECT_EQ(noX.x, ChartAxisModel{});
    EXPECT_TRUE(noX.y.hidden);
    EXPECT_FALSE(noX.y.title);

    // A domain is taken when it has exactly two numbers in ascending order, and numeric text
    // counts as a number. Otherwise it is left unset, so [5, 1] is neither swapped nor used.
    const struct {
        const char* domain;
        std::optional<std::pair<double, double>> expected;
    } domains[] = {{"[1, 2, 3]", std::nullopt}, {R"(["b", "a"])", std::nullopt}, {"[5, 1]", std::nullopt},
                   {R"(["0", "100"])", std::pair(0.0, 100.0)}};
    for (const auto& c : domains) {
        // The joined encoding is a temporary that lives until this statement ends, which is long
        // enough for chart() to copy its text.
        const ChartModel model = translated(chart(R"([{"v": 1}])", R"("point")",
            (std::string(R"({"x": {"field": "v", "type": "quantitative", "scale": {"domain": )") + c.domain + "}}}").c_str()));
        EXPECT_EQ(model.x.domain, c.expected) << c.domain;
    }
}

TEST(ChartTranslationTest, LegendAndSeriesOrder)
{
    const char* values = R"([{"c": "b", "m": "2024-03-01", "v": 5}, {"c": "c", "m": "2024-01-01", "v": 1}, {"c": "a", "m": "2024-02-01", "v": 1}])";
    const ChartModel explicitOrder = translated(chart(values, R"("bar")",
        R"({"x": {"field": "c"}, "color": {"field": "c", "type": "nominal", "sort": ["a", "z"], "legend": {"title": "Kind"}}})"));
    // The listed names come first, and "z" is dropped because no row has it. The names that the
    // list leaves out follow.
    EXPECT_EQ(explicitOrder.series, std::vector<QString>({"a", "b", "c"}));
    EXPECT_EQ(explicitOrder.colorTitle, QStringLiteral("Kind"));
    EXPECT_FALSE(explicitOrder.legendHidden);

    const ChartModel months = translated(chart(values, R"("bar")",
        R"({"x": {"field": "m", "type": "temporal", "timeUnit": "month"}, "color": {"field": "m", "type": "temporal", "timeUnit": "month", "legend": null}})"));
    // Months follow the calendar, not the order of the rows (March, January, February) or the
    // alphabet, which would put Feb first.
    EXPECT_EQ(months.series, std::vector<QString>({"Jan", "Feb", "Mar"}));
    // A bare month has no year and so no place on a time line; the axis becomes nominal despite
    // its temporal type.
    EXPECT_EQ(months.x.kind, ScaleKind::nominal);
    EXPECT_EQ(months.x.categories, std::vector<QString>({"Jan", "Feb", "Mar"}));
    EXPECT_TRUE(months.legendHidden);
    // Hiding the legend does not clear its title, which falls back to the field's name.
    EXPECT_EQ(months.colorTitle, QStringLiteral("m"));

    const ChartModel quantitative = translated(chart(values, R"("point")", R"({"x": {"field": "c"}, "color": {"field": "v", "type": "quantitative"}})"));
    // A quantitative colour forms a continuous range, so there are no series to list.
    EXPECT_TRUE(quantitative.colorIsQuantitative);
    EXPECT_TRUE(quantitative.series.empty());
    EXPECT_EQ(quantitative.colorTitle, QStringLiteral("v"));

    const ChartModel aggregateColour = translated(chart(values, R"("bar")", R"({"x": {"field": "c"}, "color": {"aggregate": "count"}})"));
    // A colour from an aggregate names no field, which leaves nothing to title the legend with,
    // and it is hidden without being asked.
    EXPECT_TRUE(aggregateColour.legendHidden);
    EXPECT_FALSE(aggregateColour.colorTitle);
}

TEST(ChartTranslationTest, NominalCategoriesSortNaturallyOrByTotals)
{
    const ChartModel numbers = translated(chart(R"([{"k": 10}, {"k": 9}, {"k": 100}])", R"("bar")", R"({"x": {"field": "k", "type": "nominal"}})"));
    // Number-like names sort by value; sorted as plain text, "10" and "100" would come before "9".
    EXPECT_EQ(numbers.x.categories, std::vector<QString>({"9", "10", "100"}));
    const ChartModel totals = translated(chart(R"([{"k": "A", "v": 5}, {"k": "B", "v": 7}, {"k": "C", "v": 5}])", R"("bar")",
        R"({"x": {"field": "k", "type": "nominal", "sort": "-y"}, "y": {"field": "v", "type": "quantitative"}})"));
    // The minus sign means largest total first: B with 7 leads, and A and C, tied at 5, keep their
    // order.
    EXPECT_EQ(totals.x.categories, std::vector<QString>({"B", "A", "C"}));
    // The sort setting works on a nominal y axis too, and the type may be left out.
    const ChartModel descending = translated(chart(R"([{"k": "a"}, {"k": "c"}, {"k": "b"}])", R"("bar")",
        R"({"y": {"field": "k", "sort": "descending"}})"));
    EXPECT_EQ(descending.y.categories, std::vector<QString>({"c", "b", "a"}));
}

} // namespace
} // namespace keldra
