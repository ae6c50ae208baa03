/*
 * Checks how chart definitions written as JSON are decoded and then split into units to draw. The
 * tests pass small JSON texts through decoded(), which reports a failed decode and hands back an
 * empty spec, and xOf() builds on it to look at one x channel definition at a time. Some malformed
 * members make the whole definition fail, while others are dropped and the rest is kept. The later
 * tests follow inline records into dataset columns and rows, and layers into units that inherit
 * channels from the top level.
 */
#include "charts/VLSpec.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A failed decode is recorded with its text but does not stop the test: the caller gets a default
// VLSpec and carries on. Checks that must reject a text therefore call VLSpec::decode directly.
VLSpec decoded(const char* text)
{
    const std::optional<VLSpec> chartDefinition = VLSpec::decode(QString::fromUtf8(text));
    EXPECT_TRUE(chartDefinition) << text;
    return chartDefinition.value_or(VLSpec{});
}

// Wraps the argument as the x channel of an otherwise empty definition, so "{}" becomes {"data":
// {}, "encoding": {"x": {}}}. If the encoding or its x is missing, the result is a default
// VLFieldDef rather than a dereferenced empty optional.
VLFieldDef xOf(const char* encodingX)
{
    const VLSpec chartDefinition = decoded((std::string(R"({"data": {}, "encoding": {"x": )") + encodingX + "}}").c_str());
    return chartDefinition.encoding && chartDefinition.encoding->x ? *chartDefinition.encoding->x : VLFieldDef{};
}

TEST(VLSpecTest, RejectsWhatIsNotInTheSubset)
{
    // An empty data object decodes by itself, as a later test shows, so in the entries that carry
    // "data": {} it is the member beside it that causes the refusal.
    for (const char* bad : {
             "not json", "[]", R"({"mark": "bar"})", R"({"data": null})", R"({"data": {}, "mark": "circle"})",
             R"({"data": {}, "mark": {"type": "line", "point": {"filled": true}}})",
             R"({"data": {}, "mark": {"point": true}})", R"({"data": {"values": [1]}})",
             R"({"data": {"values": [{"a": [1]}]}})", R"({"data": {}, "layer": [{"encoding": {}}]})",
             R"({"data": {}, "encoding": {"x": {"type": "Quantitative"}}})",
             R"({"data": {}, "encoding": {"x": {"aggregate": "avg"}}})",
             R"({"data": {}, "encoding": {"x": {"sort": {"field": "y"}}}})",
             R"({"data": {}, "encoding": {"x": {"stack": 1}}})",
             R"({"data": {}, "encoding": {"x": {"title": 3}}})",
             R"({"data": {}, "encoding": {"x": {"axis": "none"}}})",
             R"({"data": {}, "encoding": {"x": {"scale": {"zero": "yes"}}}})",
         })
        EXPECT_FALSE(VLSpec::decode(QString::fromUtf8(bad))) << bad;
}

TEST(VLSpecTest, ToleratesUnreadableTitlesTooltipsAndBins)
{
    // The third title has a readable text, but its numeric subtitle discards both. decoded() also
    // checks that the definition as a whole survives.
    for (const char* title : {R"({"subtitle": "S"})", "5", R"({"text": "T", "subtitle": 3})"}) {
        const VLSpec chartDefinition = decoded((std::string(R"({"data": {}, "title": )") + title + "}").c_str());
        EXPECT_FALSE(chartDefinition.title) << title;
        EXPECT_FALSE(chartDefinition.subtitle) << title;
    }
    const VLSpec titled = decoded(R"({"data": {}, "title": {"text": "T", "subtitle": "S"}, "width": 300})");
    EXPECT_EQ(titled.title, QStringLiteral("T"));
    EXPECT_EQ(titled.subtitle, QStringLiteral("S"));

    // A tooltip list is taken whole or not at all: the second entry's type "text" empties the
    // list, although {"field": "a"} is readable alone, as the next check shows with a single
    // object that becomes a list of one.
    const VLSpec tooltip = decoded(
        R"({"data": {}, "encoding": {"tooltip": [{"field": "a"}, {"field": "b", "type": "text"}]}})");
    EXPECT_TRUE(tooltip.encoding->tooltip.empty());
    EXPECT_EQ(decoded(R"({"data": {}, "encoding": {"tooltip": {"field": "a"}}})").encoding->tooltip.size(), 1u);

    // Both true and an empty object mean 10 bins. A count given as the string "20", or a bare 3 in
    // place of the object, leaves maxbins unset without failing the decode.
    const struct {
        const char* bin;
        std::optional<qint64> maxbins;
    } bins[] = {{"true", 10}, {"{}", 10}, {R"({"maxbins": 20})", 20}, {"false", std::nullopt},
                {R"({"maxbins": "20"})", std::nullopt}, {"3", std::nullopt}};
    for (const auto& c : bins)
        EXPECT_EQ(xOf((std::string(R"({"bin": )") + c.bin + "}").c_str()).maxbins, c.maxbins) << c.bin;
}

TEST(VLSpecTest, ReadsMarksSortsStacksScalesAndNullableMembers)
{
    EXPECT_EQ(decoded(R"({"data": {}, "mark": "bar"})").mark, decoded(R"({"data": {}, "mark": {"type": "bar"}})").mark);
    // The mark is copied out of the temporary spec, which is gone at the end of this statement; a
    // reference into it would dangle.
    const VLMark styled = *decoded(R"({"data": {}, "mark": {"type": "line", "point": true, "strokeDash": [4, 2],
        "opacity": 0.5, "color": "#fff", "interpolate": "step", "innerRadius": 3}})").mark;
    EXPECT_TRUE(styled.point);
    EXPECT_EQ(styled.strokeDash, std::vector<double>({4, 2}));
    EXPECT_EQ(styled.interpolate, QStringLiteral("step"));

    // A leading minus is cut off the channel name and turns the last member true, so "-y" and "y"
    // both name channel "y" and differ just in direction.
    EXPECT_EQ(xOf(R"({"sort": "-y"})").sort, (VLSort{VLSort::Kind::byChannel, {}, "y", true}));
    EXPECT_EQ(xOf(R"({"sort": "y"})").sort, (VLSort{VLSort::Kind::byChannel, {}, "y", false}));
    EXPECT_EQ(xOf(R"({"sort": "descending"})").sort->kind, VLSort::Kind::descending);
    // An explicit order is kept as text in the written sequence: numbers take their shortest form,
    // true becomes "true" and null becomes an empty string.
    EXPECT_EQ(xOf(R"({"sort": [3, "b", true, null, 0.5]})").sort->values,
              std::vector<QString>({"3", "b", "true", "", "0.5"}));
    // "center" is accepted but stacks from zero, and false gives the explicit value none.
    EXPECT_EQ(xOf(R"({"stack": "center"})").stack, VLStack::zero);
    EXPECT_EQ(xOf(R"({"stack": "normalize"})").stack, VLStack::normalize);
    EXPECT_EQ(xOf(R"({"stack": false})").stack, VLStack::none);
    EXPECT_TRUE(xOf(R"({"scale": {"type": "log"}})").logScale);
    // Scale types compare by exact case. "LOG" still decodes, yet it does not turn the logarithmic
    // scale on.
    EXPECT_FALSE(xOf(R"({"scale": {"type": "LOG"}})").logScale);
    // An empty domain is present with no values, which differs from a domain that was not written.
    EXPECT_EQ(xOf(R"({"scale": {"domain": []}})").scaleDomain, std::vector<DataValue>());
    EXPECT_FALSE(xOf("{}").scaleDomain);

    // A title has to tell a written null from a missing member, since the two are separate states
    // of VLNullable.
    EXPECT_EQ(xOf(R"({"title": null})").title.state(), VLNullable<QString>::State::null);
    EXPECT_EQ(xOf("{}").title.state(), VLNullable<QString>::State::absent);
    EXPECT_TRUE(xOf(R"({"axis": null})").axis.isNull());
    // The null sits inside the axis object here, so the axis itself is a value and just its title
    // is null.
    EXPECT_TRUE(xOf(R"({"axis": {"title": null}})").axis.value().title.isNull());
    EXPECT_TRUE(xOf(R"({"legend": null})").legend.isNull());
    // An empty legend object counts as a value that holds no title, unlike "legend": null above.
    // The assertion comes first because value() is read right after it.
    const VLFieldDef untitledLegend = xOf(R"({"legend": {}})");
    ASSERT_TRUE(untitledLegend.legend.isValue());
    EXPECT_FALSE(untitledLegend.legend.value());
    // A null datum reads as no datum, and the string "5" stays a string instead of turning into a
    // number.
    EXPECT_EQ(xOf(R"({"datum": null})").datum, std::nullopt);
    EXPECT_EQ(xOf(R"({"datum": "5"})").datum, DataValue::string("5"));
}

TEST(VLSpecTest, InlineValuesTakeEachRecordsKeysInSortedOrder)
{
    // Columns are gathered record by record, with the keys sorted inside a record. The first adds
    // b, the second adds a and c, which gives b, a, c rather than one overall sorted list.
    const VLSpec chartDefinition = decoded(R"({"data": {"name": "n", "values": [{"b": 1}, {"a": 2, "c": null}]}})");
    EXPECT_EQ(chartDefinition.data.name, QStringLiteral("n"));
    ASSERT_TRUE(chartDefinition.data.values);
    EXPECT_EQ(chartDefinition.data.values->columns, QStringList({"b", "a", "c"}));
    // A row holds cells for its own keys alone: the first record has one, not three. A key written
    // with null does get a cell, holding a null value.
    EXPECT_EQ(chartDefinition.data.values->rows[0].size(), 1u);
    EXPECT_EQ(*chartDefinition.data.values->rows[1].find("c"), DataValue::null());
    const VLSpec bare = decoded(R"({"data": {}})");
    EXPECT_FALSE(bare.data.name);
    EXPECT_FALSE(bare.data.values);
    EXPECT_FALSE(bare.mark);
    EXPECT_FALSE(bare.layer);
}

// Keys are one column when they are canonically equivalent, named as first written; keys that only
// look alike stay apart.
TEST(VLSpecTest, InlineValuesMergeCanonicallyEquivalentKeys)
{
    using Row = std::vector<std::pair<QString, double>>;
    // In rows, the name in a pair is the spelling used for the lookup, which may differ from the
    // one in columns.
    struct Case {
        const char* values;
        QStringList columns;
        std::vector<Row> rows;
    };
    const QString composed = QString::fromUtf16(u"\u00e9");
    const QString decomposed = QString::fromUtf16(u"e\u0301");
    // The escapes in the raw JSON literals are resolved by the JSON decoder, those in the u""
    // literals by the language. When one record holds both spellings, they share a cell and the
    // later value stays: 1 and then 2 leaves 2. The ligature, the Cyrillic letter and the
    // full-width letter keep columns of their own.
    const Case cases[] = {
        // A field may name the column in either spelling.
        {R"([{"\u00e9": 1}, {"e\u0301": 2}])", {composed}, {{{composed, 1}}, {{decomposed, 2}}}},
        {R"([{"e\u0301": 1}, {"\u00e9": 2}])", {decomposed}, {{{decomposed, 1}}, {{decomposed, 2}}}},
        {R"([{"\u00e9": 1, "e\u0301": 2}])", {composed}, {{{composed, 2}}}},
        {R"([{"\u212b": 1}, {"\u00c5": 2}])", {QString::fromUtf16(u"\u212b")}, {{{QString::fromUtf16(u"\u212b"), 1}}, {{QString::fromUtf16(u"\u212b"), 2}}}},
        {R"([{"q\u0307\u0323": 1}, {"q\u0323\u0307": 2}])", {QString::fromUtf16(u"q\u0307\u0323")},
         {{{QString::fromUtf16(u"q\u0307\u0323"), 1}}, {{QString::fromUtf16(u"q\u0307\u0323"), 2}}}},
        // Sorted by the composed form: U+00E9 comes after "f".
        {R"([{"e\u0301": 1, "f": 2}])", {"f", decomposed}, {{{"f", 2}, {decomposed, 1}}}},
        {R"([{"\ufb01": 1}, {"fi": 2}])", {QString::fromUtf16(u"\ufb01"), "fi"}, {{{QString::fromUtf16(u"\ufb01"), 1}}, {{"fi", 2}}}},
        {R"([{"\u0430": 1}, {"a": 2}])", {QString::fromUtf16(u"\u0430"), "a"}, {{{QString::fromUtf16(u"\u0430"), 1}}, {{"a", 2}}}},
        {R"([{"\uff21": 1}, {"A": 2}])", {QString::fromUtf16(u"\uff21"), "A"}, {{{QString::fromUtf16(u"\uff21"), 1}}, {{"A", 2}}}},
        {R"([{"e\u0301": 1}, {"e": 2}])", {decomposed, "e"}, {{{decomposed, 1}}, {{"e", 2}}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.values);
        const VLSpec chartDefinition = decoded((std::string(R"({"data": {"values": )") + test.values + "}}").c_str());
        ASSERT_TRUE(chartDefinition.data.values);
        const ScientificDataset& dataset = *chartDefinition.data.values;
        EXPECT_EQ(dataset.columns, test.columns);
        // The loop below indexes the dataset by the expected row count, so a mismatch has to end
        // the test here.
        ASSERT_EQ(dataset.rows.size(), test.rows.size());
        for (std::size_t i = 0; i < test.rows.size(); ++i) {
            // Comparing sizes catches surplus cells, which the lookups of expected names would
            // miss.
            EXPECT_EQ(dataset.rows[i].size(), test.rows[i].size()) << "row " << i;
            for (const auto& [column, number] : test.rows[i]) {
                const DataValue* value = dataset.rows[i].find(column);
                ASSERT_TRUE(value) << "row " << i << " lacks " << column.toStdString();
                EXPECT_EQ(*value, DataValue::number(number));
            }
        }
    }
    // Lookup by name has to be as strict as merging: the plain letters must not find the lookalike
    // cells, nor "e" the cell of an e with an accent.
    const VLSpec lookalikes = decoded(R"({"data": {"values": [{"\ufb01": 1, "\u0430": 2, "e\u0301": 3}]}})");
    for (const char* other : {"fi", "a", "e"})
        EXPECT_FALSE(lookalikes.data.values->rows[0].find(QString::fromLatin1(other))) << other;
}

TEST(VLUnitsTest, LayersTakeWholeChannelsFromTheTopLevelEncoding)
{
    // Without layers, a mark makes one unit and no mark makes none. An empty layer list also gives
    // none, even with a mark at the top level.
    EXPECT_EQ(decoded(R"({"data": {}, "mark": "bar"})").units().size(), 1u);
    EXPECT_TRUE(decoded(R"({"data": {}})").units().empty());
    EXPECT_TRUE(decoded(R"({"data": {}, "mark": "bar", "layer": []})").units().empty());

    const std::vector<VLUnit> units = decoded(R"({"data": {}, "mark": "point",
        "encoding": {"x": {"field": "top"}, "y": {"field": "v"}, "tooltip": [{"field": "t"}]},
        "layer": [{"mark": "line", "encoding": {"x": {"title": "Own"}}},
                  {"mark": "bar", "encoding": {"tooltip": [{"field": "own"}, {"field": "two"}]}},
                  {"mark": "rule"}]})").units();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].mark.type, VLMarkType::line);
    // The layer's x replaces the inherited one whole instead of merging with it, so its title
    // "Own" arrives without the field "top". Its y is not overridden and comes from above.
    EXPECT_FALSE(units[0].encoding.x->field);
    EXPECT_EQ(units[0].encoding.y->field, QStringLiteral("v"));
    EXPECT_EQ(units[1].encoding.x->field, QStringLiteral("top"));
    // Tooltips follow the same rule: the layer's two entries stand in for the inherited one,
    // giving two and not three.
    EXPECT_EQ(units[1].encoding.tooltip.size(), 2u);
    EXPECT_EQ(units[2].encoding.tooltip.front().field, QStringLiteral("t"));
}

TEST(VLUnitsTest, DisplayTitlesAndPeriodicUnits)
{
    // A null title still yields the derived text, whereas an empty title is respected and shows
    // nothing. Of the aggregates without a field, count can stand alone but sum gives an empty
    // title.
    EXPECT_EQ(xOf(R"({"title": null, "field": "price", "aggregate": "mean"})").displayTitle(), "Mean of price");
    EXPECT_EQ(xOf(R"({"title": "", "field": "price"})").displayTitle(), "");
    EXPECT_EQ(xOf(R"({"aggregate": "count"})").displayTitle(), "Count");
    EXPECT_EQ(xOf(R"({"aggregate": "sum"})").displayTitle(), "");
    EXPECT_EQ(label(VLAggregate::median, "t"), "Median of t");
    // A year and month together do not recur, while hours come round again each day.
    EXPECT_FALSE(isPeriodic(VLTimeUnit::yearmonth));
    EXPECT_TRUE(isPeriodic(VLTimeUnit::hours));
}

} // namespace
} // namespace keldra
