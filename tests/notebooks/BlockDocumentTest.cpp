/*
 * Checks how Markdown text becomes a list of blocks, how a chart tells where its data comes from,
 * how a range selection fills in from an anchor, and how Markdown becomes RTF. Block tests parse
 * with fromMarkdown, assert the number of blocks, and only then index into the list, because each
 * index stands for a position in the text. The typed payload of a block is then read through
 * as<T>(), while the raw Markdown stays in its source.
 */
#include "notebooks/BlockDocument.h"
#include "notebooks/BlockSelection.h"
#include "notebooks/MarkdownRtf.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Reduces a document to its sources, so one comparison covers the count, the order and the exact
// text of the blocks.
QStringList blockSources(const BlockDocument& document)
{
    QStringList sources;
    for (const DocumentBlock& block : document.blocks)
        sources.append(block.source);
    return sources;
}

// Carries its values inside the chart and names no data block, which leads to the "written in the
// chart" provenance below.
const char* const inlineChart = R"({"data":{"values":[{"a":1,"b":2}]},"mark":"point",)"
                                R"("encoding":{"x":{"field":"a","type":"quantitative"},"y":{"field":"b","type":"quantitative"}}})";

QString chartOver(const QString& name)
{
    return QStringLiteral(R"({"data":{"name":"%1"},"mark":"point","encoding":{"x":{"field":"x","type":"quantitative"},)"
                          R"("y":{"field":"y","type":"quantitative"}}})")
        .arg(name);
}

TEST(BlockDocumentTest, HashesAreStableBase36)
{
    // Block ids contain this hash, so the literals pin it: a changed algorithm would change the id
    // of every block.
    EXPECT_EQ(stableTextHash(QString()), QStringLiteral("33niihzj4ux45"));
    EXPECT_EQ(stableTextHash(QStringLiteral("abc")), QStringLiteral("3ij4032qvzk23"));
}

TEST(BlockDocumentTest, ProseSplitsIntoTopLevelBlocks)
{
    EXPECT_TRUE(BlockDocument::fromMarkdown(QString()).blocks.empty());
    EXPECT_TRUE(BlockDocument::fromMarkdown(QStringLiteral("\n  \n\n")).blocks.empty());

    // The heading follows a run of blank lines and the list follows the heading with none, yet
    // both start a new block. Separating blank lines belong to no source.
    const BlockDocument document = BlockDocument::fromMarkdown(QStringLiteral("A paragraph\nof two lines.\n\n\n# Heading\n- a\n- b\n\n"));
    EXPECT_EQ(blockSources(document), (QStringList{"A paragraph\nof two lines.", "# Heading", "- a\n- b"}));
    ASSERT_EQ(document.blocks.size(), 3u);
    // An id is the block's index, a dash and the hash of its source, so the same text at another
    // position gets another id.
    EXPECT_EQ(document.blocks[0].id, QStringLiteral("0-") + stableTextHash("A paragraph\nof two lines."));
    EXPECT_TRUE(document.blocks[1].id.startsWith("1-"));
    EXPECT_TRUE(document.blocks[2].as<DocumentBlock::Prose>());

    // No blank line is needed before a fence, and the lone "$$", never closed, still counts as the
    // third block.
    const BlockDocument fenced = BlockDocument::fromMarkdown(QStringLiteral("Text\n```rust\nfn x() {}\n```\n$$\n"));
    ASSERT_EQ(fenced.blocks.size(), 3u);
    const auto* code = fenced.blocks[1].as<DocumentBlock::Code>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->language, QStringLiteral("rust"));
    EXPECT_EQ(code->body, QStringLiteral("fn x() {}"));
    // The source keeps the fence lines that the body drops, so copying a block gives back complete
    // Markdown.
    EXPECT_EQ(fenced.blocks[1].source, QStringLiteral("```rust\nfn x() {}\n```"));
}

TEST(BlockDocumentTest, DataFencesAreNamedAndSeenByEveryChart)
{
    const QString text = QStringLiteral("```vega-lite\n%1\n```\n\n```math\nx^2\n```\n\n```data\nx,y\n1,2\n```\n\n"
                                        "```data {#pts}\nx,y\n1,2\n```\n\n```data {#pts}\nx,y\n3,4\n5,6\n```\n\n"
                                        "```output\n42\n```\n")
                             .arg(chartOver("pts"));
    const BlockDocument document = BlockDocument::fromMarkdown(text);
    ASSERT_EQ(document.blocks.size(), 6u);
    EXPECT_EQ(document.blocks[1].as<DocumentBlock::Math>()->latex, QStringLiteral("x^2"));
    // The data fence without a name sits at index 2 and gets a generated id.
    EXPECT_EQ(document.blocks[2].as<DataBlock>()->id, QStringLiteral("data2"));
    // Both "pts" fences stay in the document with their own rows, one and two; a repeated name
    // neither merges nor removes a block.
    EXPECT_EQ(document.blocks[3].as<DataBlock>()->dataset->rows.size(), 1u);
    EXPECT_EQ(document.blocks[4].as<DataBlock>()->dataset->rows.size(), 2u);
    EXPECT_EQ(document.blocks[5].as<DocumentBlock::Output>()->text, QStringLiteral("42"));

    // The chart above the data draws the later definition of its name.
    const ChartBlock* chart = document.blocks[0].as<ChartBlock>();
    ASSERT_TRUE(chart);
    // The streamed message is evaluated only on failure, so std::get reads the error only when
    // there is no translated model.
    ASSERT_TRUE(chart->translated()) << std::get<ChartTranslationError>(chart->model).message.toStdString();
    EXPECT_EQ(chart->provenance, std::nullopt) << "a data block without source or computation says nothing";
}

TEST(BlockDocumentTest, DataReadingAndChartProvenance)
{
    struct Case {
        QString fence;
        bool hasDataset;
    };
    // The last case states no format and is still read as JSON.
    const std::vector<Case> cases{
        {"```data {format=json}\nnot json\n```", false},
        {"```data {format=json}\n[{\"x\":1}]\n```", true},
        {"```data\n[{\"x\":1}]\n```", true},
    };
    for (const Case& c : cases) {
        const BlockDocument document = BlockDocument::fromMarkdown(c.fence);
        ASSERT_EQ(document.blocks.size(), 1u);
        // Unreadable data still yields a data block; only its dataset is missing.
        EXPECT_EQ(document.blocks[0].as<DataBlock>()->dataset.has_value(), c.hasDataset) << c.fence.toStdString();
    }

    // The multi-argument arg() fills %1 to %3 in one pass, so inserted chart text is not searched
    // for markers again.
    const BlockDocument computed = BlockDocument::fromMarkdown(
        QStringLiteral("```data {#d generated of=#q1}\nx,y\n1,2\n```\n\n```data {#s source=sales.csv}\nx,y\n1,2\n```\n\n"
                       "```vega-lite\n%1\n```\n\n```vega-lite\n%2\n```\n\n```vega-lite\n%3\n```\n\n```vega-lite\nnope\n```\n")
            .arg(chartOver("d"), chartOver("s"), QString::fromLatin1(inlineChart)));
    ASSERT_EQ(computed.blocks.size(), 6u);
    // The "#" of "of=#q1" is not stored; the provenance text puts it back.
    EXPECT_EQ(computed.blocks[0].as<DataBlock>()->computedBy, QStringLiteral("q1"));
    EXPECT_EQ(computed.blocks[2].as<ChartBlock>()->provenance, QStringLiteral("Data: #d, computed by #q1"));
    EXPECT_EQ(computed.blocks[3].as<ChartBlock>()->provenance, QStringLiteral("Data: #s \u00b7 sales.csv"));
    EXPECT_EQ(computed.blocks[4].as<ChartBlock>()->provenance, QStringLiteral("Data: written in the chart"));
    // "nope" is no chart, so it has neither a model nor a provenance.
    EXPECT_EQ(computed.blocks[5].as<ChartBlock>()->provenance, std::nullopt);
    EXPECT_FALSE(computed.blocks[5].as<ChartBlock>()->translated());

    // Flagged generated but naming no block that made it: nothing computed it, so the source shows.
    const BlockDocument unnamed = BlockDocument::fromMarkdown(
        QStringLiteral("```data {#g generated source=sales.csv}\nx,y\n1,2\n```\n\n```vega-lite\n%1\n```\n").arg(chartOver("g")));
    ASSERT_EQ(unnamed.blocks.size(), 2u);
    EXPECT_EQ(unnamed.blocks[0].as<DataBlock>()->computedBy, std::nullopt);
    EXPECT_EQ(unnamed.blocks[1].as<ChartBlock>()->provenance, QStringLiteral("Data: #g \u00b7 sales.csv"));
}

TEST(BlockDocumentTest, RangesSelectInEitherDirection)
{
    const QStringList order{"a", "b", "c", "d"};
    BlockSelection down;
    down.select("b", "d", order);
    BlockSelection up;
    up.select("d", "b", order);
    // Both ends are included: b and d are at 1 and 3 in the order, so c at 2 comes along.
    EXPECT_EQ(down.selected, (std::set<QString>{"b", "c", "d"}));
    EXPECT_EQ(up.selected, down.selected);
    // The anchor is the first argument, even when it comes later in the order.
    EXPECT_EQ(up.anchor, QStringLiteral("d"));

    BlockSelection kept = down;
    // "x" is not in the order, so the call leaves both the set and the anchor alone.
    kept.select("b", "x", order);
    EXPECT_EQ(kept, down);
}

TEST(BlockDocumentTest, RtfEscapesOutsideText)
{
    const auto rtf = rtfData(QStringLiteral("# T\n\nA {b} \\par é 😀 <b>raw</b>\n\n[ok](https://a.example/\"x) "
                                            "[bad](javascript:alert) [mail](mailto:a@b.example) [file](file:///etc)"));
    ASSERT_TRUE(rtf);
    const std::string text = rtf->toStdString();
    EXPECT_EQ(text.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(text.find("A \\{b\\} \\\\par \\u233? \\u-10179?\\u-8704?"), std::string::npos) << text;
    EXPECT_EQ(text.find("<b>"), std::string::npos) << "raw HTML is dropped";
    // A bare quote would end the quoted HYPERLINK target early, so it is written as %22.
    EXPECT_NE(text.find("HYPERLINK \"https://a.example/%22x\""), std::string::npos) << text;
    EXPECT_NE(text.find("HYPERLINK \"mailto:a@b.example\""), std::string::npos);
    EXPECT_EQ(text.find("javascript"), std::string::npos);
    EXPECT_EQ(text.find("file:"), std::string::npos);
    // The loop variable is unsigned because a signed char holding a byte above 0x7F would be
    // negative and pass the comparison.
    for (const unsigned char c : text)
        EXPECT_LT(c, 0x80) << "RTF stays ASCII";
}

} // namespace
} // namespace keldra
