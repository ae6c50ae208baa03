/*
 * Checks two questions asked of a chart definition before it is drawn: which named data it uses,
 * and whether it can be drawn natively. Both walk parsed JSON, and the tables pin down which parts
 * the walk enters and which it skips.
 */
#include "charts/ChartSpecInspection.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Json = json::Json;

TEST(ChartSpecInspectionTest, ListsDataNamesOnceInTheOrderFound)
{
    // Layers, concatenations and the inner spec are searched, but the contents of repeat are not.
    // A definition that is an array at the top gives no names, and a name that is not text is
    // ignored.
    const struct {
        const char* chartDefinition;
        QStringList names;
    } cases[] = {
        {R"({"data": {"name": "sales"}, "layer": [{"data": {"name": "costs"}}, {"data": {"name": "sales"}}]})",
            {"sales", "costs"}},
        {R"({"facet": {"field": "f"}, "spec": {"data": {"name": "inner"}}})", {"inner"}},
        {R"({"repeat": [{"data": {"name": "no"}}], "spec": {"layer": [{"data": {"name": "yes"}}]}})", {"yes"}},
        {R"({"data": {"url": "a.csv"}})", {}},
        {R"({"hconcat": [{"data": {"name": "a"}}], "vconcat": [{"data": {"name": "b"}}], "concat": "x"})",
            {"a", "b"}},
        {R"([{"data": {"name": "top"}}])", {}},
        {R"({"data": {"name": 3}})", {}},
    };
    for (const auto& row : cases) {
        // The list starts with an entry to show that names are appended and that earlier content
        // is kept.
        QStringList names{"already"};
        chartDataNames(Json::parse(row.chartDefinition), names);
        EXPECT_EQ(names, QStringList{"already"} + row.names) << row.chartDefinition;
    }
}

TEST(ChartSpecInspectionTest, TellsWhatDrawsNatively)
{
    // What counts is a key in a meaningful place, not a word: a field called "size" is fine, while
    // a size channel is not. Titles, descriptions and inline values are not searched, so a
    // "transform" inside them is harmless. Unlike the search for names, this one enters an array
    // at the top, and one unsuitable element decides the result.
    const struct {
        const char* chartDefinition;
        bool drawable;
    } cases[] = {
        {R"({"mark": "bar", "encoding": {"x": {"field": "a"}, "y": {"field": "b"}, "color": {"field": "c"}}})", true},
        {R"({"encoding": {"x": {"field": "a"}, "size": {"field": "b"}}})", false},
        {R"({"encoding": {"x": {"field": "size", "type": "nominal"}}})", true},
        {R"({"encoding": {"x": {"field": "a", "order": "x"}}})", true},
        {R"({"title": {"text": "T", "transform": 1}, "mark": "line"})", true},
        {R"({"encoding": {"text": {"field": "a"}}})", false},
        {R"({"data": {"values": [{"url": "u", "transform": 1}]}})", true},
        {R"({"data": {"url": "a.csv"}})", false},
        {R"({"layer": [{"mark": "line"}, {"mark": "rule"}]})", true},
        {R"({"hconcat": [{"mark": "line"}]})", false},
        {R"({"mark": {"type": "line", "tooltip": {"expr": "x"}}})", false},
        {R"({"encoding": {"y": {"condition": {"value": 1}}}})", false},
        {R"({"description": {"config": 1}, "mark": "point"})", true},
        {R"([{"mark": "bar"}, {"mark": "line"}])", true},
        {R"([{"mark": "bar"}, {"params": []}])", false},
        {R"("text")", true},
        {R"(null)", true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(isNativelyDrawable(Json::parse(row.chartDefinition)), row.drawable) << row.chartDefinition;
}

} // namespace
} // namespace keldra
