/*
 * Checks how stored output rows become the items a notebook shows. NotebookOutputItem::items sorts
 * rows by index, turns each into a Kind and joins neighbouring chunks of one stream, while
 * Kind::fromRow and Kind::fromBundle pick the form for a single row or MIME bundle. The helpers
 * build rows from just the fields a test needs. Results are read through as, which gives a null
 * pointer for another kind, so most checks assert the pointer before using it.
 */
#include "notebooks/NotebookOutputItem.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

namespace keldra {
namespace {

using Kind = NotebookOutputItem::Kind;
using Json = nlohmann::ordered_json;

// Name and text are optional, as in a row that lacks them: a stream without a name counts as
// stdout, and missing text counts as empty.
NotebookOutputRow streamRow(qint64 index, std::optional<QString> name, std::optional<QString> text, bool truncated = false)
{
    NotebookOutputRow row;
    row.index = index;
    row.outputType = QStringLiteral("stream");
    row.name = std::move(name);
    row.text = std::move(text);
    row.truncated = truncated;
    return row;
}

// The row holds its bundle as JSON text, so items has to parse it again, unlike bundleKind, which
// hands over parsed JSON.
NotebookOutputRow bundleRow(qint64 index, const Json& bundle)
{
    NotebookOutputRow row;
    row.index = index;
    row.outputType = QStringLiteral("display_data");
    row.data = QString::fromStdString(bundle.dump());
    return row;
}

Kind bundleKind(const char* text)
{
    return Kind::fromBundle(Json::parse(text));
}

const QString red = QStringLiteral("\x1b[31m");
const QString reset = QStringLiteral("\x1b[0m");

TEST(NotebookOutputItemTest, OrdersRowsAndJoinsConsecutiveChunksOfOneStream)
{
    EXPECT_TRUE(NotebookOutputItem::items({}).empty());
    // Sorted by index, the rows read 4 "a", 5 "b" without a name, 6 stderr, 7 "d", 8 a bundle and
    // 9 "e". Only 4 and 5 are neighbours on the same stream, so six rows give five items.
    const std::vector<NotebookOutputRow> rows{
        streamRow(7, QStringLiteral("stdout"), QStringLiteral("d")),
        streamRow(5, std::nullopt, QStringLiteral("b"), true),
        streamRow(4, QStringLiteral("stdout"), QStringLiteral("a")),
        streamRow(6, QStringLiteral("stderr"), std::nullopt),
        bundleRow(8, Json{{"text/plain", "x"}}),
        streamRow(9, QStringLiteral("stdout"), QStringLiteral("e")),
    };
    const std::vector<NotebookOutputItem> items = NotebookOutputItem::items(rows);
    ASSERT_EQ(items.size(), 5u);
    const auto* joined = items[0].kind.as<Kind::Stream>();
    ASSERT_TRUE(joined);
    // A joined item takes the index of its first chunk as its id.
    EXPECT_EQ(items[0].id, 4);
    EXPECT_EQ(joined->name, "stdout");
    EXPECT_EQ(joined->text, "ab");
    // One truncated chunk marks the whole joined item, even though the first chunk was complete.
    EXPECT_TRUE(items[0].truncated);
    ASSERT_TRUE(items[1].kind.as<Kind::Stream>());
    EXPECT_EQ(items[1].kind.as<Kind::Stream>()->name, "stderr");
    EXPECT_EQ(items[1].kind.as<Kind::Stream>()->text, "");
    // "d" is stdout like "ab", but the stderr row between them keeps the two apart, even though
    // its text is empty.
    EXPECT_EQ(items[2].kind.as<Kind::Stream>()->text, "d");
    EXPECT_TRUE(items[3].kind.as<Kind::Text>());
    EXPECT_EQ(items[4].id, 9);
    EXPECT_FALSE(items[4].truncated);
}

TEST(NotebookOutputItemTest, OrdersRowsStablyByIndexHoweverSpreadTheIndicesAre)
{
    // The distance between these two does not fit in a qint64, so ordering that subtracts indices
    // would overflow on the last case.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    // Covers a single row, a narrow range with duplicates, negative indices, fully reversed order,
    // a few rows spread far apart, and both ends of the type.
    const std::vector<std::vector<qint64>> cases{
        {42},
        {3, 1, 2, 1, 0, 3, 1},
        {-5, 7, -5, 0, -6},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        {0, 1000000, 5, 1000000, -3},
        {highest, lowest, 0, highest, lowest},
    };
    for (const std::vector<qint64>& indices : cases) {
        // Error rows never join, so each row is one item named by its position.
        std::vector<NotebookOutputRow> rows;
        for (std::size_t position = 0; position < indices.size(); ++position) {
            NotebookOutputRow row;
            row.index = indices[position];
            row.outputType = QStringLiteral("error");
            row.ename = QString::number(position);
            rows.push_back(row);
        }
        std::vector<std::size_t> expected(indices.size());
        std::iota(expected.begin(), expected.end(), 0);
        // A stable sort of positions serves as the reference. For 3, 1, 2, 1, 0, 3, 1 it gives
        // positions 4, 1, 3, 6, 2, 0, 5, with equal indices in their original order.
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) { return indices[a] < indices[b]; });
        const std::vector<NotebookOutputItem> items = NotebookOutputItem::items(rows);
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].id, indices[expected[i]]);
            // The id alone cannot tell two rows with equal indices apart; the position stored as
            // the name can.
            EXPECT_EQ(items[i].kind.as<Kind::Error>()->name, QString::number(expected[i])) << "item " << i;
        }
    }
}

TEST(NotebookOutputItemTest, JoinsChunksAsEachChunkCleanedAlone)
{
    // In the first case an escape is split over two chunks. Neither half is a complete sequence,
    // so both stay and the joined text still holds the red code; cleaning after the join would
    // remove it.
    const std::vector<std::vector<std::optional<QString>>> cases{
        {QStringLiteral("\x1b[3"), QStringLiteral("1mred") + reset},
        {QStringLiteral("é漢\x1b[1m字"), std::nullopt, QStringLiteral("\x1b[0m😀"), QString()},
        {QStringLiteral("eight ch\x1b[0mars and more \x1b[32;1mgreen"), QStringLiteral("\x1b"), QStringLiteral("[0m")},
        {std::nullopt, std::nullopt},
        {red + QStringLiteral("alone") + reset},
    };
    for (const auto& chunks : cases) {
        std::vector<NotebookOutputRow> rows;
        QString expected;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            // Rows are added last chunk first, with indices counting down to 1, so the right text
            // depends on sorting. With three chunks, index 3 holds the last one and index 1 the
            // first.
            rows.push_back(streamRow(qint64(chunks.size() - i), QStringLiteral("stdout"), chunks[chunks.size() - 1 - i]));
            expected += removingTerminalEscapes(chunks[i].value_or(QString()));
        }
        const std::vector<NotebookOutputItem> items = NotebookOutputItem::items(rows);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, 1);
        EXPECT_EQ(items[0].kind.as<Kind::Stream>()->text, expected) << expected.toStdString();
    }
}

TEST(NotebookOutputItemTest, ErrorsJoinTheirTracebackAndKeepTheirNameUncleaned)
{
    NotebookOutputRow row;
    // No ename is set, so the name falls back to "Error".
    row.outputType = QStringLiteral("error");
    row.evalue = red + QStringLiteral("bad") + reset;
    row.traceback = QString::fromStdString(Json::array({"\x1b[31mTraceback\x1b[0m", "line 2", 3}).dump());
    const Kind kind = Kind::fromRow(row);
    const auto* error = kind.as<Kind::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->name, "Error");
    // The value keeps its colour codes, while the traceback below is cleaned.
    EXPECT_EQ(error->value, row.evalue);
    // Entries are joined with newlines, and the number 3 is written out as text instead of being
    // dropped.
    EXPECT_EQ(error->traceback, "Traceback\nline 2\n3");

    // An object, text that is not JSON and a JSON string are not arrays, so each gives an empty
    // traceback and the error item survives.
    for (const char* traceback : {R"({"a": 1})", "not json", "\"one line\""}) {
        row.traceback = QString::fromLatin1(traceback);
        const Kind lines = Kind::fromRow(row);
        EXPECT_EQ(lines.as<Kind::Error>()->traceback, "") << traceback;
    }
}

TEST(NotebookOutputItemTest, ChoosesOneRepresentationOfABundle)
{
    // The v6 chart wins although v5 comes first in the bundle. Its JSON is written with sorted
    // keys at both levels, so "b" precedes "mark" and "a" precedes "z".
    const Kind v6 = bundleKind(R"({"application/vnd.vegalite.v5+json": {"mark": "bar"},
                                   "application/vnd.vegalite.v6.json": {"mark": "line", "b": {"z": 1, "a": 2}}})");
    ASSERT_TRUE(v6.as<Kind::Chart>());
    EXPECT_EQ(v6.as<Kind::Chart>()->json, R"({"b":{"a":2,"z":1},"mark":"line"})");

    // A chart entry that is not an object still makes a chart, with an empty definition, and does
    // not fall through to another type.
    const Kind fromString = bundleKind(R"({"application/vnd.vegalite.v5+json": "not a chart definition"})");
    ASSERT_TRUE(fromString.as<Kind::Chart>());
    EXPECT_EQ(fromString.as<Kind::Chart>()->json, "{}");

    EXPECT_TRUE(bundleKind(R"({"image/png": "iVBORw0KGgo=", "text/plain": "fig"})").as<Kind::Image>());
    const Kind markdown = bundleKind("{\"text/markdown\": \"# \\u001b[1mHi\", \"text/plain\": \"Hi\"}");
    ASSERT_TRUE(markdown.as<Kind::Markdown>());
    // Markdown keeps its escape sequence, unlike stream text.
    EXPECT_EQ(markdown.as<Kind::Markdown>()->text, QStringLiteral("# \x1b[1mHi"));
    const Kind rendered = bundleKind(R"({"application/vnd.keldra.chart-render+json": {"width": 10, "height": 5},
                                         "application/vnd.vegalite.v5+json": {}})");
    // A rendered chart comes before the chart definition it is bundled with, even with only a size
    // and no drawing.
    EXPECT_TRUE(rendered.as<Kind::Rendered>());

    const Kind unsupported = bundleKind(R"({"text/html": "<b>", "application/json": {}})");
    ASSERT_TRUE(unsupported.as<Kind::Unsupported>());
    // The types are listed in sorted order, not in the order of the bundle.
    EXPECT_EQ(unsupported.as<Kind::Unsupported>()->mimeTypes, (QStringList{"application/json", "text/html"}));

    NotebookOutputRow unreadable;
    unreadable.outputType = QStringLiteral("execute_result");
    // Data that cannot be parsed acts as an empty bundle: unsupported, with no types to name.
    unreadable.data = QStringLiteral("{broken");
    const Kind empty = Kind::fromRow(unreadable);
    ASSERT_TRUE(empty.as<Kind::Unsupported>());
    EXPECT_TRUE(empty.as<Kind::Unsupported>()->mimeTypes.isEmpty());
}

TEST(NotebookOutputItemTest, ImagesDecodeBase64LinesAndFallThroughWhenUnreadable)
{
    // The pieces are joined and the newline inside them is ignored before decoding.
    const Kind lines = bundleKind(R"({"image/png": ["aGVs\n", "bG8="]})");
    ASSERT_TRUE(lines.as<Kind::Image>());
    EXPECT_EQ(lines.as<Kind::Image>()->bytes, "hello");

    // The PNG text has a length base64 cannot have and the JPEG is a number, so both are passed
    // over. SVG is taken as plain text, not as base64.
    const Kind svg = bundleKind(R"({"image/png": "abc", "image/jpeg": 5, "image/svg+xml": ["<svg/>"]})");
    ASSERT_TRUE(svg.as<Kind::Image>());
    EXPECT_EQ(svg.as<Kind::Image>()->bytes, "<svg/>");

    // Padding in the middle makes the PNG unreadable, and with no other image the bundle falls
    // through to its text, whose pieces join without a separator.
    const Kind text = bundleKind(R"({"image/png": "ab=c", "text/plain": ["a", "b"]})");
    ASSERT_TRUE(text.as<Kind::Text>());
    EXPECT_EQ(text.as<Kind::Text>()->text, "ab");
}

TEST(NotebookOutputItemTest, DataResourcesBecomeTablesUnderTheirFieldNames)
{
    // Columns follow the schema, so "b" stays ahead of "a", and the field without a name is
    // skipped.
    const Kind named = bundleKind(R"({"application/vnd.dataresource+json":
        {"schema": {"fields": [{"name": "b"}, {"type": "x"}, {"name": "a"}]}, "data": [{"a": 1, "b": 2}]}})");
    ASSERT_TRUE(named.as<Kind::Table>());
    EXPECT_EQ(named.as<Kind::Table>()->dataset.columns, (QStringList{"b", "a"}));
    EXPECT_EQ(named.as<Kind::Table>()->dataset.rows.size(), 1u);

    // When no field has a name, the columns come from the row's own keys in sorted order.
    const Kind unnamed = bundleKind(R"({"application/vnd.dataresource+json":
        {"schema": {"fields": [{}]}, "data": [{"z": 1, "y": 2}]}})");
    ASSERT_TRUE(unnamed.as<Kind::Table>());
    EXPECT_EQ(unnamed.as<Kind::Table>()->dataset.columns, (QStringList{"y", "z"}));

    // Without a schema there is no table, even though a data array is present, so the text is
    // used.
    const Kind noSchema = bundleKind(R"({"application/vnd.dataresource+json": {"data": []}, "text/plain": "t"})");
    EXPECT_TRUE(noSchema.as<Kind::Text>());
}

TEST(NotebookOutputItemTest, RemovesOnlyControlSequencesWithNumericParameters)
{
    // A sequence goes only if it is ESC, a bracket, optional digits and semicolons, and a final
    // letter. The title sequence, the one with a question mark and the unfinished one stay whole.
    // In the double ESC case only the second ESC starts a sequence, so the first remains.
    const struct {
        QString text;
        QString cleaned;
    } cases[] = {
        {red + QStringLiteral("word") + reset, QStringLiteral("word")},
        {QStringLiteral("a\x1b[1;32;40mb\x1b[Kc"), QStringLiteral("abc")},
        {QStringLiteral("\x1b]0;title\x07x"), QStringLiteral("\x1b]0;title\x07x")},
        {QStringLiteral("\x1b[?25lx"), QStringLiteral("\x1b[?25lx")},
        {QStringLiteral("end\x1b[12"), QStringLiteral("end\x1b[12")},
        {QStringLiteral("\x1b\x1b[0mz"), QStringLiteral("\x1bz")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removingTerminalEscapes(c.text), c.cleaned) << c.text.toStdString();
}

} // namespace
} // namespace keldra
