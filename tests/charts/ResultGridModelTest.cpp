/*
 * JSON text for a schema and its preview rows goes through the result grid model, and the tests
 * check what comes out: columns, cell readings, filtered and sorted rows, copied text and a
 * suggested chart. Filters and sorting build on the same cell readings, in which text may count as
 * a number depending on the column's type, so a change to those readings shows in several tests at
 * once. Most tests are tables of cases, and the helpers turn models into plain texts that compare
 * easily. The order of calls between tests doesn't matter.
 */
#include "charts/ResultGridModel.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldra {
namespace {

using Value = ResultGridModel::Value;
using Filter = ResultGridModel::Filter;
using Op = ResultGridModel::Operator;
using Sort = ResultGridModel::Sort;
using Direction = ResultGridModel::Direction;

// The name "sales" turns up again as the data name in the suggested charts. A row count of 0
// leaves the count to the preview.
ResultGridModel modelOf(const char* schema, const char* rows, qint64 rowCount = 0)
{
    return ResultGridModel::make(QStringLiteral("sales"), QString::fromUtf8(schema), QString::fromUtf8(rows), rowCount);
}

std::vector<QString> columnTexts(const ResultGridModel& model)
{
    std::vector<QString> texts;
    for (const ResultGridModel::Column& column : model.columns)
        texts.push_back(column.name + u':' + column.type);
    return texts;
}

// The texts of one column over the shown rows.
std::vector<QString> shownTexts(const ResultGridModel& model, const std::vector<Filter>& filters,
                                const std::optional<Sort>& sort, const QString& column)
{
    // Null is written out as a marker, because its own text is empty and would look like an empty
    // string.
    std::vector<QString> texts;
    for (const ResultGridModel::Row& row : model.visibleRows(filters, sort))
        texts.push_back(row.value(column).isNull() ? QStringLiteral("<null>") : row.value(column).text());
    return texts;
}

// The id is not set here, so two filters built from the same arguments still have different ids.
Filter filterOf(const char* column, Op op, const char* value)
{
    Filter filter;
    filter.column = QString::fromUtf8(column);
    filter.op = op;
    filter.value = QString::fromUtf8(value);
    return filter;
}

TEST(ResultGridModelTest, BuildsColumnsAndRowsFromSchemaAndPreview)
{
    // Without a schema the columns come from the keys of the first row, sorted by name and typed
    // as string. The "c" of the second row adds no column, and its missing "b" reads as null.
    const ResultGridModel keyed = modelOf("[]", R"([{"b": 1, "a": "x"}, {"a": "y", "c": 3}])");
    EXPECT_EQ(columnTexts(keyed), (std::vector<QString>{"a:string", "b:string"}));
    ASSERT_EQ(keyed.rows.size(), 2u);
    EXPECT_TRUE(keyed.rows[1].value("b").isNull());
    EXPECT_EQ(keyed.rows[0].value("b"), Value::number(1));

    // Entries without a text name are skipped, and a missing type becomes string. "z" is in the
    // first row but not in the schema, so it is added after the listed columns. Nested values are
    // kept as compact JSON text.
    const ResultGridModel schema = modelOf(R"([{"name": "n"}, {"name": 4, "type": "number"}, {}, {"name": "d", "type": "date"}])",
                                           R"([{"n": true, "d": null, "z": [1, {"k": "v"}]}])");
    EXPECT_EQ(columnTexts(schema), (std::vector<QString>{"n:string", "d:date", "z:string"}));
    EXPECT_EQ(schema.rows[0].value("n"), Value::boolean(true));
    EXPECT_TRUE(schema.rows[0].value("d").isNull());
    EXPECT_EQ(schema.rows[0].value("z"), Value::string(R"([1,{"k":"v"}])"));

    // Anything but an array of objects reads as nothing.
    EXPECT_TRUE(modelOf(R"([{"name": "a"}, 3])", "[]").columns.empty());
    EXPECT_TRUE(modelOf(R"([{"name": "a"}])", R"({"a": 1})").rows.empty());
    // Rows that can't be used don't cost the columns of a valid schema.
    EXPECT_EQ(modelOf(R"([{"name": "a"}])", R"({"a": 1})").columns.size(), 1u);
    EXPECT_TRUE(modelOf("not json", "[{").columns.empty());

    // A name listed twice is read once per row and does not fail.
    EXPECT_EQ(modelOf(R"([{"name": "a"}, {"name": "a"}])", R"([{"a": 2}])").rows[0].value("a"), Value::number(2));
}

TEST(ResultGridModelTest, RowCountIsNeverBelowThePreview)
{
    // The larger of the stated count and the number of preview rows is taken: 0 gives 5 here, and
    // 1000 stays 1000.
    const char* five = R"([{"a": 1}, {"a": 2}, {"a": 3}, {"a": 4}, {"a": 5}])";
    EXPECT_EQ(modelOf("[]", five, 0).rowCount, 5);
    EXPECT_EQ(modelOf("[]", five, 1000).rowCount, 1000);
}

TEST(ResultGridModelTest, CellTextsAndNumericReadings)
{
    // Whole numbers are written without a decimal part up to 15 digits, and from 1e15 on in
    // exponent form. Negative zero loses its sign. Null has an empty text, so text alone can't
    // tell it from an empty string.
    const struct {
        Value value;
        QString text;
    } texts[] = {
        {Value::number(3.0), "3"},
        {Value::number(-0.0), "0"},
        {Value::number(2.5), "2.5"},
        {Value::number(999999999999999), "999999999999999"},
        {Value::number(1e15), "1e+15"},
        {Value::number(0.1), "0.1"},
        {Value::number(std::nan("")), "nan"},
        {Value::number(-std::numeric_limits<double>::infinity()), "-inf"},
        {Value::boolean(true), "true"},
        {Value::null(), ""},
    };
    for (const auto& each : texts)
        EXPECT_EQ(each.value.text(), each.text) << each.text.toStdString();

    // The whole text must be a number: a space or tab at either end, or a decimal comma, makes it
    // none. Hexadecimal is accepted, and a value too large for a double reads as infinity instead
    // of failing.
    const struct {
        const char* text;
        std::optional<double> number;
    } readings[] = {
        {"1.0", 1}, {"-2e3", -2000}, {"0x10", 16}, {"1e309", std::numeric_limits<double>::infinity()},
        {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"\t1", std::nullopt},
        {"1,5", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& each : readings)
        EXPECT_EQ(Value::string(QString::fromUtf8(each.text)).number(), each.number) << each.text;
    // The text holds a null character between 1 and 2. A reading that stopped there, as C strings
    // do, would wrongly give 1.
    EXPECT_EQ(Value::string(QStringLiteral("1\u00002")).number(), std::nullopt);
    EXPECT_TRUE(std::isnan(*Value::string("nan").number()));
    // Booleans count as 0 and 1, which lets a filter for "1" match true, whereas null has no
    // number at all.
    EXPECT_EQ(Value::boolean(false).number(), 0.0);
    EXPECT_EQ(Value::null().number(), std::nullopt);
    EXPECT_FALSE(Value::number(std::nan("")) == Value::number(std::nan("")));
}

TEST(ResultGridModelTest, FiltersMatchByTheirOperators)
{
    // The same text "1.0" is put into both columns, so that a different result can come from the
    // column type alone.
    const std::vector<ResultGridModel::Column> columns{{"v", "string"}, {"d", "date"}};
    const ResultGridModel::Row boolCell{{"v", Value::boolean(true)}};
    const ResultGridModel::Row numberCell{{"v", Value::number(1)}};
    const ResultGridModel::Row textOne{{"v", Value::string("1.0")}, {"d", Value::string("1.0")}};
    const ResultGridModel::Row nullCell{{"v", Value::null()}, {"d", Value::null()}};
    const ResultGridModel::Row emptyText{{"v", Value::string("")}};
    const ResultGridModel::Row word{{"v", Value::string("Straße 10")}};
    // This is an e followed by a combining accent. It must equal a capital É written as one
    // character, so comparing takes both normalising and ignoring case.
    const ResultGridModel::Row accented{{"v", Value::string("e\u0301")}};

    // Equality tries numbers first, so "1" matches true, 1 and "1.0" in a string column. Null
    // equals the empty value but fails the ordering tests tried here, even greater or equal to an
    // empty value. An empty search text for contains matches nothing, although every text contains
    // it. The rows are held by reference and must outlive the table.
    const struct {
        Filter filter;
        const ResultGridModel::Row& row;
        bool matches;
    } cases[] = {
        {filterOf("v", Op::equals, "1"), boolCell, true},
        {filterOf("v", Op::equals, "1"), numberCell, true},
        {filterOf("v", Op::equals, "1"), textOne, true},
        // A date-like column compares texts.
        {filterOf("d", Op::equals, "1"), textOne, false},
        {filterOf("d", Op::equals, "1.0"), textOne, true},
        {filterOf("v", Op::equals, ""), nullCell, true},
        {filterOf("v", Op::equals, "\u00C9"), accented, true},
        {filterOf("v", Op::notEquals, ""), nullCell, false},
        {filterOf("v", Op::notEquals, ""), emptyText, false},
        {filterOf("v", Op::notEquals, ""), word, true},
        {filterOf("v", Op::contains, "straße"), word, true},
        {filterOf("v", Op::contains, ""), word, false},
        {filterOf("v", Op::less, "5"), nullCell, false},
        {filterOf("v", Op::greaterOrEqual, ""), nullCell, false},
        {filterOf("v", Op::less, "2"), numberCell, true},
        {filterOf("v", Op::lessOrEqual, "1"), numberCell, true},
        {filterOf("v", Op::greater, "1"), numberCell, false},
        // Texts in natural order: "Straße 10" after "straße 9", case ignored.
        {filterOf("v", Op::greater, "straße 9"), word, true},
        {filterOf("v", Op::less, "Straße 9"), word, false},
        {filterOf("v", Op::isEmpty, ""), nullCell, true},
        {filterOf("v", Op::isEmpty, ""), emptyText, true},
        {filterOf("v", Op::isEmpty, ""), boolCell, false},
        {filterOf("v", Op::isNotEmpty, ""), nullCell, false},
        {filterOf("v", Op::isNotEmpty, ""), numberCell, true},
        // A column no row has reads as null.
        {filterOf("missing", Op::isEmpty, ""), word, true},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.filter.matches(each.row, columns), each.matches)
            << toRaw(each.filter.op).toStdString() << " " << each.filter.column.toStdString() << " "
            << each.filter.value.toStdString() << " on " << each.row.value("v").text().toStdString();
}

TEST(ResultGridModelTest, OperatorsReadBackFromTheirLabels)
{
    // The round trip covers the full operator list, so a new operator without a label that reads
    // back fails here.
    for (const Op op : ResultGridModel::allOperators())
        EXPECT_EQ(resultGridOperatorFromRaw(toRaw(op)), op);
    // Labels are matched with their exact case.
    EXPECT_EQ(resultGridOperatorFromRaw("CONTAINS"), std::nullopt);
    EXPECT_EQ(toRaw(ResultGridModel::allOperators()[2]), "≠");
    EXPECT_FALSE(needsValue(Op::isNotEmpty));
    EXPECT_TRUE(needsValue(Op::greaterOrEqual));
    // Filters are equal by what they test, whatever their ids.
    EXPECT_EQ(filterOf("a", Op::less, "1"), filterOf("a", Op::less, "1"));
    // Equality leaves the id out, so code that must tell two equal filters apart has to compare
    // ids.
    EXPECT_NE(filterOf("a", Op::less, "1").id, filterOf("a", Op::less, "1").id);
}

TEST(ResultGridModelTest, VisibleRowsFilterThenSortStably)
{
    // Column "k" names the rows a to f in their original order, which makes both the sorting and
    // its stability readable from one string per row.
    const ResultGridModel model = modelOf(R"([{"name": "n", "type": "number"}, {"name": "s"}, {"name": "k"}])",
        R"([{"n": 3, "s": "file10", "k": "a"}, {"n": "oops", "s": "File9", "k": "b"}, {"n": null, "s": null, "k": "c"},
            {"n": -1, "s": "file9", "k": "d"}, {"n": 3, "s": "2", "k": "e"}, {"n": 0, "s": "10", "k": "f"}])");
    const auto sorted = [&](const char* column, Direction direction) {
        return shownTexts(model, {}, Sort{column, direction}, "k");
    };
    // "oops" sorts as 0, before the 0 that came after it; null last either way.
    EXPECT_EQ(sorted("n", Direction::ascending), (std::vector<QString>{"d", "b", "f", "a", "e", "c"}));
    // This is not the ascending list reversed. Rows with equal keys keep their original order in
    // both directions, so a stays before e at 3 and b before f at 0, and the null row c stays
    // last.
    EXPECT_EQ(sorted("n", Direction::descending), (std::vector<QString>{"a", "e", "b", "f", "d", "c"}));
    // Numbers among texts compare as numbers, the rest in natural order with case ignored.
    EXPECT_EQ(sorted("s", Direction::ascending), (std::vector<QString>{"e", "f", "b", "d", "a", "c"}));
    // "File9" and "file9" are equal when case is ignored, so b stays before d here as well.
    EXPECT_EQ(sorted("s", Direction::descending), (std::vector<QString>{"a", "b", "d", "f", "e", "c"}));
    // An unknown column reads as null in every row, so all rows are equal and keep their places.
    EXPECT_EQ(shownTexts(model, {}, Sort{"nothing", Direction::ascending}, "k"),
              (std::vector<QString>{"a", "b", "c", "d", "e", "f"}));

    // NaN compares equal to everything, so the comparison is no strict weak order: the sort still
    // keeps every row once.
    const ResultGridModel withNaN = modelOf(R"([{"name": "n", "type": "number"}])",
        R"([{"n": 3}, {"n": "nan"}, {"n": 1}, {"n": "nan"}, {"n": 2}, {"n": "-nan"}, {"n": 0}])");
    std::vector<int> positions = withNaN.visibleRowPositions({}, Sort{"n", Direction::ascending});
    // Sorting the positions afterwards checks that none is lost or doubled without expecting a
    // certain order, which NaN leaves open.
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    // A row has to pass both filters. The first keeps a, b and d, and the second then drops d,
    // whose n is -1.
    const std::vector<Filter> filters{filterOf("s", Op::contains, "file"), filterOf("n", Op::greaterOrEqual, "0")};
    // "oops" is no number, so it is compared with "0" as text.
    EXPECT_EQ(shownTexts(model, filters, std::nullopt, "k"), (std::vector<QString>{"a", "b"}));
    EXPECT_TRUE(model.visibleRows({filterOf("s", Op::contains, "")}, std::nullopt).empty());
}

TEST(ResultGridModelTest, CompareOrdersNullLastAndNumbersByType)
{
    // The type decides how texts compare. "1e1" against "9" is 10 against 9 in a string column,
    // but plain text in a date column, where 1 comes before 9. In a number column unreadable text
    // counts as 0, so "x" is greater than -1. Null comes after values, and two nulls are equal.
    const struct {
        Value a, b;
        const char* type;
        int order;
    } cases[] = {
        {Value::null(), Value::null(), "string", 0},
        {Value::null(), Value::number(1), "number", 1},
        {Value::number(1), Value::null(), "number", -1},
        {Value::string("x"), Value::number(-1), "integer", 1},
        {Value::number(std::nan("")), Value::number(5), "number", 0},
        {Value::string("1e1"), Value::string("9"), "string", 1},
        {Value::string("1e1"), Value::string("9"), "date", -1},
        {Value::string("b"), Value::string("A"), "string", 1},
    };
    for (const auto& each : cases)
        EXPECT_EQ(ResultGridModel::compare(each.a, each.b, each.type), each.order)
            << each.a.text().toStdString() << " vs " << each.b.text().toStdString() << " as " << each.type;
}

TEST(ResultGridModelTest, TabSeparatedTextFlattensBreaks)
{
    // Tabs and line breaks inside names and cells would split the table when pasted, so they
    // become spaces, with "\r\n" giving one space and not two. A lone "\r" is kept.
    const ResultGridModel model = modelOf(R"([{"name": "a\tb"}, {"name": "c"}])",
                                          R"([{"a\tb": "x\ty", "c": "one\r\ntwo\nthree\rfour"}, {"a\tb": 1.5}])");
    // The second row has no "c", yet its tab is still written so that the columns stay aligned.
    // There is no line break after the last row.
    EXPECT_EQ(ResultGridModel::tsv(model.rows, model.columns), "a b\tc\nx y\tone two three\rfour\n1.5\t");
    // Without rows the header line is still there.
    EXPECT_EQ(ResultGridModel::tsv({}, model.columns), "a b\tc");
}

TEST(ResultGridModelTest, SuggestsAChartByColumnKinds)
{
    // Definitions are compared as parsed JSON, so spacing and key order don't matter here. No
    // suggestion becomes JSON null.
    const auto chartDefinition = [](const char* schema) {
        const std::optional<QString> text = modelOf(schema, "[]").chartSpec();
        return text ? nlohmann::json::parse(text->toStdString()) : nlohmann::json();
    };
    // The date goes on x although the number is listed first: the kinds of the columns decide the
    // roles, not their order.
    const nlohmann::json line = chartDefinition(R"([{"name": "sales", "type": "number"}, {"name": "month", "type": "date"}])");
    EXPECT_EQ(line, nlohmann::json::parse(R"({"data": {"name": "sales"}, "mark": "line", "encoding": {
        "x": {"field": "month", "type": "temporal"}, "y": {"field": "sales", "type": "quantitative"}}})"));
    // A text and a number give the sum per text, and a text alone gives the count of rows.
    EXPECT_EQ(chartDefinition(R"([{"name": "r"}, {"name": "u", "type": "integer"}])")["encoding"]["y"],
              nlohmann::json::parse(R"({"field": "u", "type": "quantitative", "aggregate": "sum"})"));
    EXPECT_EQ(chartDefinition(R"([{"name": "r"}])")["encoding"]["y"], nlohmann::json::parse(R"({"aggregate": "count", "type": "quantitative"})"));
    // Two numbers are plotted against each other as points, while a single number becomes bars
    // with its values on x.
    EXPECT_EQ(chartDefinition(R"([{"name": "p", "type": "number"}, {"name": "q", "type": "integer"}])")["mark"], "point");
    const nlohmann::json counted = chartDefinition(R"([{"name": "n", "type": "integer"}])");
    EXPECT_EQ(counted["mark"], "bar");
    EXPECT_EQ(counted["encoding"]["x"], nlohmann::json::parse(R"({"field": "n", "type": "quantitative"})"));
    EXPECT_EQ(chartDefinition(R"([{"name": "t", "type": "time"}])")["encoding"]["x"]["type"], "temporal");
    // With no columns there is nothing to plot, so no definition is returned.
    EXPECT_EQ(modelOf("[]", "[]").chartSpec(), std::nullopt);

    // Pretty-printed with sorted keys, slashes as they are.
    const std::optional<QString> text =
        ResultGridModel::make("a/b", R"([{"name": "x"}])", "[]", 0).chartSpec();
    // The checks below dereference the text, so the test must stop here if there is none.
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains("\"a/b\""));
    EXPECT_LT(text->indexOf("\"data\""), text->indexOf("\"encoding\""));
    EXPECT_LT(text->indexOf("\"encoding\""), text->indexOf("\"mark\""));
    EXPECT_TRUE(text->contains(u'\n'));
}

} // namespace
} // namespace keldra
