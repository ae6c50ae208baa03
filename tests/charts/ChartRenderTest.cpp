/*
 * Checks how a chart's output bundle becomes a ChartRender, and how the ChartHoverIndex inside it
 * answers pointer queries. The tests feed JSON to fromBundle and fromJson, comparing what is kept,
 * defaulted or rejected. Nearest-point and readout tests fill an index directly, so parsing plays
 * no part in them.
 */
#include "charts/ChartRender.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Json = json::Json;
using Point = ChartHoverIndex::Point;

Json bundleWith(Json description)
{
    return Json{{ChartRender::descriptionType, std::move(description)}};
}

TEST(ChartRenderTest, NeedsADescriptionWithAPositiveSize)
{
    // Width and height must both be finite positive numbers; the text "300" is not converted. The
    // infinite width prints as null in a failure message, because JSON has no infinity.
    const Json descriptions[] = {
        Json("text"),
        Json{{"width", 0}, {"height", 300}},
        Json{{"width", 600}},
        Json{{"width", 600}, {"height", "300"}},
        Json{{"height", 300}},
        Json{{"width", 600}, {"height", -1}},
        Json{{"width", std::numeric_limits<double>::infinity()}, {"height", 300}},
    };
    for (const auto& description : descriptions)
        EXPECT_FALSE(ChartRender::fromBundle(bundleWith(description))) << description.dump();
    EXPECT_FALSE(ChartRender::fromBundle(Json{{"image/svg+xml", "<svg/>"}}));

    const auto bare = ChartRender::fromBundle(bundleWith({{"width", 600}, {"height", 300.5}}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->width, 600);
    EXPECT_EQ(bare->height, 300.5);
    EXPECT_FALSE(bare->lightSVG || bare->darkSVG || bare->png || bare->hover || bare->revision);
}

TEST(ChartRenderTest, ReadsTheDrawingsAndTheRevision)
{
    // The revision is cut to a whole number, not rounded: 7.9 reads as 7.
    Json bundle = bundleWith({{"width", 600}, {"height", 300}, {"darkSvg", "<svg id='dark'/>"}, {"revision", 7.9}});
    bundle["image/svg+xml"] = "<svg id='light'/>";
    // Line breaks inside the base64 text are skipped, so the eight bytes of the PNG signature
    // still come out.
    bundle["image/png"] = "iVBO\nRw0K\r\nGgo=";
    const auto render = ChartRender::fromBundle(bundle);
    ASSERT_TRUE(render);
    EXPECT_EQ(render->lightSVG, "<svg id='light'/>");
    EXPECT_EQ(render->darkSVG, "<svg id='dark'/>");
    EXPECT_EQ(render->png, QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(render->revision, 7);

    // A bad optional entry costs just its own field. The SVG array is not joined and the revision
    // text "7" is not parsed, yet the render itself is still made.
    bundle["image/svg+xml"] = Json::array({"<svg>", "</svg>"});
    bundle["image/png"] = "!!!";
    (*bundle.find(ChartRender::descriptionType))["revision"] = "7";
    const auto other = ChartRender::fromBundle(bundle);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->lightSVG);
    EXPECT_FALSE(other->png);
    EXPECT_FALSE(other->revision);
    EXPECT_NE(*render, *other);
}

TEST(ChartRenderTest, AHoverIndexNeedsAPoint)
{
    // One bad entry rejects the whole list: the good first point in the third case does not save
    // it. The render survives without a hover index.
    const Json points[] = {Json::array(), Json::parse("[[1,2,0]]"), Json::parse("[[1,2,0,0], 5]"), Json("x")};
    for (const auto& list : points) {
        const auto render = ChartRender::fromBundle(
            bundleWith({{"width", 600}, {"height", 300}, {"hover", {{"points", list}}}}));
        ASSERT_TRUE(render);
        EXPECT_FALSE(render->hover) << list.dump();
    }
}

TEST(ChartRenderTest, ReadsTheHoverIndex)
{
    const auto index = ChartHoverIndex::fromJson(Json::parse(R"({
        "plot": {"x": 40, "y": "top", "width": 520.5},
        "series": [{"label": "sales", "color": "#C2410C", "mark": "line"}, {"label": 3}],
        "points": [[30, 5, 0, 1], [10, 20, 1.9, 0], [10, 21, 0, 0, null], [12, "y", 0, 0, 4.5, 9], [1, 1, 1e300, -2.5]],
        "rows": [[["date", "2024-01"], "plain", ["one"], ["n", 5]], []]
    })"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->plot, QRectF(40, 0, 520.5, 0));
    // The series with a non-text label stays as a blank entry, so the series numbers held by
    // points keep their meaning.
    const std::vector<ChartHoverIndex::Series> series{{"sales", "#C2410C", "line"}, {"", "", ""}};
    EXPECT_EQ(index->series, series);
    // Points come out by ascending x. Series and row numbers are cut towards zero (1.9 to 1, -2.5
    // to -2), and 1e300, too large for an index, becomes -1. A null fifth element gives 0.0, while
    // an absent one gives no value.
    const std::vector<Point> sorted{
        {1, 1, -1, -2, std::nullopt}, {10, 20, 1, 0, std::nullopt}, {10, 21, 0, 0, 0.0}, {12, 0, 0, 0, 4.5},
        {30, 5, 0, 1, std::nullopt}};
    EXPECT_EQ(index->points, sorted);
    // Entries that are not pairs are dropped and a non-text value turns blank, but the empty row
    // stays so that later row numbers would not shift.
    const std::vector<std::vector<ChartHoverIndex::Field>> rows{{{"date", "2024-01"}, {"n", ""}}, {}};
    EXPECT_EQ(index->rows, rows);

    // Unlike a bad label, an element of the wrong kind empties its whole list; the points are
    // still usable.
    const auto noSeries = ChartHoverIndex::fromJson(Json::parse(R"({"series": [{"label": "a"}, 1], "points": [[0,0,0,0]], "rows": [[], 2]})"));
    ASSERT_TRUE(noSeries);
    EXPECT_TRUE(noSeries->series.empty());
    EXPECT_TRUE(noSeries->rows.empty());
}

// Nothing sorts the points here, so callers list them by ascending x, as fromJson would deliver
// them.
ChartHoverIndex indexAt(const std::vector<Point>& points)
{
    ChartHoverIndex index;
    index.points = points;
    return index;
}

TEST(ChartRenderTest, FindsTheNearestPointOfEachSeries)
{
    // A target midway between two points of a series takes the left one: 11 between 10 and 12
    // gives 10. Targets outside the range take the end point, and NaN finds nothing.
    const struct {
        std::vector<Point> points;
        double target;
        std::vector<Point> expected;
    } cases[] = {
        {{{10, 0, 0, 0}, {10.5, 0, 1, 0}, {11.8, 0, 0, 0}}, 10.2, {{10, 0, 0, 0}, {10.5, 0, 1, 0}}},
        {{{10, 0, 0, 0}, {12, 0, 0, 1}}, 11, {{10, 0, 0, 0}}},
        {{{10, 0, 0, 0}, {20, 0, 0, 1}}, -5, {{10, 0, 0, 0}}},
        {{{10, 0, 0, 0}, {20, 0, 0, 1}}, 99, {{20, 0, 0, 1}}},
        {{{9, 0, 2, 0}, {9.5, 0, 1, 0}, {10, 0, 1, 1}, {10.9, 0, 2, 1}}, 10, {{10, 0, 1, 1}, {10.9, 0, 2, 1}}},
        {{}, 10, {}},
        {{{10, 0, 0, 0}}, std::nan(""), {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(indexAt(row.points).nearestPoints(row.target), row.expected) << row.target;
}

TEST(ChartRenderTest, WritesReadoutLines)
{
    ChartHoverIndex index;
    index.series = {{"sales", "#000000", "line"}, {"range", "#000000", "area"}};
    index.rows = {{{"date", "2024-01"}, {"series", "sales"}, {"value", "12"}, {"note", "null"}}, {}};
    // The series field is left out when it repeats the label "sales", and the "null" note is left
    // out throughout. An area's label gains "band". A series or row number out of range drops its
    // part of the line, not the whole line.
    const struct {
        Point point;
        std::optional<QString> excluded;
        const char* line;
    } cases[] = {
        {{0, 0, 0, 0}, std::nullopt, "sales · date 2024-01 · value 12"},
        {{0, 0, 0, 0}, QStringLiteral("date"), "sales · value 12"},
        {{0, 0, 1, 0}, std::nullopt, "range band · date 2024-01 · series sales · value 12"},
        {{0, 0, 5, 0}, QStringLiteral("value"), "date 2024-01 · series sales"},
        {{0, 0, -1, 1}, std::nullopt, ""},
        {{0, 0, 0, 9}, std::nullopt, "sales"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(index.readoutLine(row.point, row.excluded), QString::fromUtf8(row.line)) << row.line;
}

} // namespace
} // namespace keldra
