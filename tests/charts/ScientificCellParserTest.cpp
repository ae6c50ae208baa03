/*
 * Cuts notebook texts into prose and fenced cells and checks each step, from splitting lines to
 * matching fences and reading the language word and attribute block. Most tests hand a whole text
 * to parse() and walk the ordered segments, each read as prose() or as cell(); others call the
 * line and attribute steps directly. Expected sources are spelled out with their line ends, since
 * the segments have to join back into the input.
 */
#include "charts/ScientificCellParser.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Returns the first cell and doesn't check for a second one. The reference points into the
// caller's vector, so the segments must outlive it. Without a cell the test is marked as failed
// and a static empty cell is returned, which keeps the caller's field checks from reading a
// dangling reference.
const ScientificCell& onlyCell(const std::vector<ScientificSegment>& segments)
{
    static const ScientificCell none;
    for (const auto& segment : segments) {
        if (const auto* cell = segment.cell())
            return *cell;
    }
    ADD_FAILURE() << "no cell";
    return none;
}

TEST(ScientificCellParserTest, SplitsLinesOnlyAtLineFeeds)
{
    using Line = ScientificCellParser::Line;
    const auto lines = ScientificCellParser::lines(QStringLiteral("a\r\nb\rc\nd\ve"));
    // Each pair holds the line with its ending and without it. A lone \r and a \v stay inside the
    // line, while the \r of "\r\n" counts as part of the ending. The last line has no ending, so
    // both halves are equal.
    const std::vector<Line> expected{{"a\r\n", "a"}, {"b\rc\n", "b\rc"}, {"d\ve", "d\ve"}};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(ScientificCellParser::lines(QString()).empty());
}

TEST(ScientificCellParserTest, ProseAloneAndEmptyText)
{
    // Empty text gives no segments at all, not one empty prose segment.
    EXPECT_TRUE(ScientificCellParser::parse(QString()).empty());
    // Neither backticks in the middle of a line nor a fence indented by four spaces opens a cell,
    // so the text comes back as one piece with its line ends as written.
    const QString text = QStringLiteral("# Title\r\n\r\nSome ``inline`` code\n    ```indented four\n");
    const auto segments = ScientificCellParser::parse(text);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(*segments[0].prose(), text);
}

TEST(ScientificCellParserTest, ReadsACellWithItsBodyAndSource)
{
    const QString text = QStringLiteral("intro\n```python\nx = 1\n```\nbetween\n~~~vega-lite\n{}\n~~~\n");
    const auto segments = ScientificCellParser::parse(text);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(*segments[0].prose(), "intro\n");
    const ScientificCell* python = segments[1].cell();
    ASSERT_TRUE(python);
    EXPECT_EQ(python->index, 0);
    EXPECT_EQ(python->kind, ScientificCellKind::python);
    EXPECT_EQ(python->language, "python");
    // The line feed before the closing fence belongs to the source but not to the body.
    EXPECT_EQ(python->body, "x = 1");
    EXPECT_EQ(python->source, "```python\nx = 1\n```\n");
    EXPECT_EQ(*segments[2].prose(), "between\n");
    const ScientificCell* chart = segments[3].cell();
    ASSERT_TRUE(chart);
    // The index counts cells, not segments: the chart is segment 3 but cell 1.
    EXPECT_EQ(chart->index, 1);
    EXPECT_EQ(chart->kind, ScientificCellKind::chart);
    EXPECT_EQ(chart->language, "vega-lite");
}

TEST(ScientificCellParserTest, KindsFollowTheLanguageWord)
{
    // The language is the first word after the fence, in lower case and cut at a brace: " math
    // extra" gives "math" and "sql{#q}" gives "sql". An empty word, or one without a kind of its
    // own, falls back to code.
    const struct {
        const char* info;
        ScientificCellKind kind;
        const char* language;
    } cases[] = {
        {"data", ScientificCellKind::data, "data"},       {"OUTPUT", ScientificCellKind::output, "output"},
        {" math  extra", ScientificCellKind::math, "math"}, {"chart", ScientificCellKind::code, "chart"},
        {"", ScientificCellKind::code, ""},               {"{.python}", ScientificCellKind::code, ""},
        {"sql{#q}", ScientificCellKind::code, "sql"},
    };
    for (const auto& row : cases) {
        const auto segments = ScientificCellParser::parse(QStringLiteral("```") + row.info + "\nbody\n```");
        const ScientificCell& cell = onlyCell(segments);
        EXPECT_EQ(cell.kind, row.kind) << row.info;
        EXPECT_EQ(cell.language, row.language) << row.info;
    }
    // The raw kind name and the fence word are separate vocabularies: "chart" is a raw name, yet
    // after a fence it means plain code, and "vega-lite" makes the chart. Raw names also match by
    // case.
    EXPECT_EQ(scientificCellKindFromRaw(QStringLiteral("chart")), ScientificCellKind::chart);
    EXPECT_FALSE(scientificCellKindFromRaw(QStringLiteral("Chart")));
}

TEST(ScientificCellParserTest, ReadsTheAttributeBlock)
{
    const auto [language, attributes] = ScientificCellParser::attributes(
        QStringLiteral(" Python {#load echo width=300 caption=\"Say \\\"hi\\\"\" #later, Flag_2 echo} "));
    EXPECT_EQ(language, "python");
    EXPECT_EQ(attributes.id, "load");
    // The first id wins, so "#later" is dropped without becoming a flag, and the comma separates
    // like a space. Flags keep their case, order and duplicates.
    const std::map<QString, QString> values{{"width", "300"}, {"caption", "Say \"hi\""}};
    EXPECT_EQ(attributes.values, values);
    EXPECT_EQ(attributes.flags, (QStringList{"echo", "Flag_2", "echo"}));

    // Edge cases of the block. Without a closing brace nothing is read; "{# k=v}" gives an empty
    // id, which differs from no id; for a repeated key the last value stands, so k ends as "w". An
    // open quote runs to the end of the block, and a quote after an unquoted value starts a new
    // flag.
    const struct {
        const char* info;
        FenceAttributes expected;
    } cases[] = {
        {"python", {}},
        {"python {}", {}},
        {"python {#a", {}},
        {"{.python}", {std::nullopt, {}, {"python"}}},
        {"{# k=v}", {QString(), {{"k", "v"}}, {}}},
        {"{k=v k=w end=}", {std::nullopt, {{"k", "w"}, {"end", ""}}, {}}},
        {"{t=\"open ended}", {std::nullopt, {{"t", "open ended"}}, {}}},
        {"{t=\"back\\}", {std::nullopt, {{"t", "back\\"}}, {}}},
        {"{a=b\"c\"}", {std::nullopt, {{"a", "b"}}, {"c"}}},
        {"{été=1 {x} }", {std::nullopt, {{QString::fromUtf8("été"), "1"}}, {"x"}}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ScientificCellParser::attributes(QString::fromUtf8(row.info)).second, row.expected) << row.info;
}

TEST(ScientificCellParserTest, FollowsTheFenceRules)
{
    // The opening fence's indent is taken off the body lines, so two spaces turn "   a" into " a".
    // A closing fence needs the same character, at least the opening length and nothing but blanks
    // after it: four backticks are closed by five, not by three. The combining accent joins the
    // third backtick, which leaves a run too short to open a cell.
    const struct {
        const char* text;
        const char* body; // nullptr: no cell
    } cases[] = {
        {"  ```\n   a\n  b\n```\n", " a\nb"},
        {"~~~\na\n```\n~~~\n", "a\n```"},
        {"````\na\n```\n`````\nafter\n", "a\n```"},
        {"```\na\n``` word\n```\n", "a\n``` word"},
        {"```\na\n```  \t\n", "a"},
        {"``` has ` tick\na\n", nullptr},
        {"~~~ has ` tick\na\n~~~\n", "a"},
        {"``\na\n``\n", nullptr},
        {"    ```\na\n", nullptr},
        {"```\xcc\x81\na\n", nullptr},
        {"```\na\n    ```\nb\n", "a\n    ```\nb"},
    };
    for (const auto& row : cases) {
        const auto segments = ScientificCellParser::parse(QString::fromUtf8(row.text));
        const auto cell = std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.cell(); });
        if (!row.body) {
            EXPECT_EQ(cell, segments.end()) << row.text;
            continue;
        }
        ASSERT_NE(cell, segments.end()) << row.text;
        EXPECT_EQ(cell->cell()->body, QString::fromUtf8(row.body)) << row.text;
    }
}

TEST(ScientificCellParserTest, AnUnterminatedFenceTakesTheRest)
{
    const QString text = QStringLiteral("p\n```data\na,b\n1,2\n");
    const auto segments = ScientificCellParser::parse(text);
    ASSERT_EQ(segments.size(), 2u);
    // Without a closing fence the body still loses its last line feed, while the source keeps it.
    EXPECT_EQ(segments[1].cell()->body, "a,b\n1,2");
    EXPECT_EQ(segments[1].cell()->source, "```data\na,b\n1,2\n");
}

TEST(ScientificCellParserTest, KeepsCarriageReturnsAndLineFeedsAsWritten)
{
    const QString text = QStringLiteral("p\r\n```python\r\na\r\n\r\nb\r\n```\r\nq\r");
    const auto segments = ScientificCellParser::parse(text);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1].cell()->body, "a\r\n\r\nb");
    EXPECT_EQ(segments[1].cell()->source, "```python\r\na\r\n\r\nb\r\n```\r\n");
    EXPECT_EQ(*segments[2].prose(), "q\r");
    // Prose and cell sources put together must give the input back exactly, including the mixed
    // line ends and the final lone \r.
    QString joined;
    for (const auto& segment : segments)
        joined += segment.prose() ? *segment.prose() : segment.cell()->source;
    EXPECT_EQ(joined, text);
}

} // namespace
} // namespace keldra
