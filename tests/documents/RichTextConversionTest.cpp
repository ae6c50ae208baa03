// The editor's Markdown dialect into a text document and back.

#include "documents/MarkdownRichText.h"
#include "documents/MarkdownTables.h"
#include "documents/RichTextFormats.h"
#include "documents/RichTextMarkdown.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace keldra {
namespace {

namespace F = RichTextFormats;

// Writes Markdown into a text document, reads it back and compares exact strings, so a change in
// either direction of the conversion fails a case. Some tests run tables of cases through this
// helper; others look at the blocks between the two steps or start from HTML. With the grid flag,
// pipe tables become real tables and come back in one normal form; without it they come back as
// written. A fresh document for each call keeps one case from affecting the next.
QString roundTrip(const QString& markdown, bool grid = false)
{
    QTextDocument document;
    MarkdownRichText::write(document, markdown, grid);
    return RichTextMarkdown::markdown(document);
}

TEST(RichTextConversionTest, RoundTripsKeepOrNormaliseTheMarkdown)
{
    // Where both texts are equal the dialect keeps the input; where they differ, back is the
    // normal form.
    struct Case {
        const char* markdown;
        const char* back;
    };
    // Star bullets become dashes, *** and ___ become ---, and blank lines at the ends go. Unclosed
    // marks are closed at the end: "a * b" returns as "a * b*", since its lone star opens italics.
    // Bold in a heading and italics in a quote are dropped, while "- - -" stays as it is and is
    // not turned into a rule.
    const std::vector<Case> cases{
        {"Plain line\n\nSecond", "Plain line\n\nSecond"},
        {"# One\n## Two\n### Three\n#### Four", "# One\n## Two\n### Three\n#### Four"},
        {"- item\n- [ ] open\n- [x] done\n7. seventh\n007. padded", "- item\n- [ ] open\n- [x] done\n7. seventh\n007. padded"},
        {"> quoted\n---\n```swift\nlet *x* = 1\n```", "> quoted\n---\n```swift\nlet *x* = 1\n```"},
        {"| a | b |\n|---|:-:|\n| 1 | 2 |", "| a | b |\n|---|:-:|\n| 1 | 2 |"},
        {"**bold** *it* ***both*** ~~gone~~ `co*de` [site](https://example.org)",
            "**bold** *it* ***both*** ~~gone~~ `co*de` [site](https://example.org)"},
        {"* star\n- [X] upper\n***\n___", "- star\n- [x] upper\n---\n---"},
        {"# **bold** heading\n> *quoted*", "# bold heading\n> quoted"},
        {"```lang   \ncode\n``` trailing", "```lang\ncode\n```"},
        {"```\nnever closed", "```\nnever closed\n```"},
        {"\n\nfirst\nlast\n\n\n", "first\nlast"},
        {"**open bold", "**open bold**"},
        {"a * b", "a * b*"},
        {"[bad](not a url) \\*x", "bad \\*x*"},
        {"snake_case #nospace ##### five", "snake_case #nospace ##### five"},
        {"1) paren\n   ---\n- - -", "1) paren\n   ---\n- - -"},
        {"2024. year", "2024. year"},
        {"- • dot", "- • dot"},
    };
    // The source text is added to the message because the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(roundTrip(QString::fromUtf8(c.markdown)).toStdString(), c.back) << c.markdown;
}

TEST(RichTextConversionTest, BlocksCarryTheirTypeAndMarkers)
{
    QTextDocument document;
    MarkdownRichText::write(document, QStringLiteral("# Title\n- [x] done\n12. twelve\n---\n\ntext"), false);
    std::vector<std::pair<RichBlockType, QString>> blocks;
    // Stepping past the last block gives an invalid one, which ends the loop.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.emplace_back(F::blockType(block.blockFormat()), block.text());
    // Six lines give six blocks, the blank line included. List markers are part of the block's
    // text, followed by a tab, so "12. twelve" is stored as "12.", a tab and "twelve". A rule
    // holds a single object replacement character.
    const std::vector<std::pair<RichBlockType, QString>> expected{{RichBlockType::heading1, QStringLiteral("Title")},
        {RichBlockType::bulletList, QString(F::checked) + QStringLiteral("\tdone")},
        {RichBlockType::numberedList, QStringLiteral("12.\ttwelve")},
        {RichBlockType::horizontalRule, QString(QChar::ObjectReplacementCharacter)},
        {RichBlockType::body, QString()}, {RichBlockType::body, QStringLiteral("text")}};
    EXPECT_EQ(blocks, expected);
}

// Line ends written by other systems end lines like a line feed, so a CR LF text is read as if
// it had plain line feeds: no empty paragraph after each line, nor a doubled line when saved.
TEST(RichTextConversionTest, CarriageReturnsEndLines)
{
    // A lone carriage return counts as well: "body\rnext" must give two body blocks.
    const QString markdown = QStringLiteral("# Head\r\n- item\r\nbody\rnext\r\n```js\r\nx\r\n```");
    QTextDocument document;
    MarkdownRichText::write(document, markdown, false);
    std::vector<std::pair<RichBlockType, QString>> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.emplace_back(F::blockType(block.blockFormat()), block.text());
    // The fence lines are code blocks of their own, which lets the language name survive the way
    // back.
    const std::vector<std::pair<RichBlockType, QString>> expected{{RichBlockType::heading1, QStringLiteral("Head")},
        {RichBlockType::bulletList, QStringLiteral("\u2022\titem")}, {RichBlockType::body, QStringLiteral("body")},
        {RichBlockType::body, QStringLiteral("next")}, {RichBlockType::codeBlock, QStringLiteral("```js")},
        {RichBlockType::codeBlock, QStringLiteral("x")}, {RichBlockType::codeBlock, QStringLiteral("```")}};
    EXPECT_EQ(blocks, expected);
    // Only line feeds are written, and the bullet sign turns back into a dash.
    EXPECT_EQ(RichTextMarkdown::markdown(document), QStringLiteral("# Head\n- item\nbody\nnext\n```js\nx\n```"));
}

TEST(RichTextConversionTest, EveryParagraphSetSpacesItsLines)
{
    struct Case {
        const char* name;
        RichTextFormat format;
        qreal lineSpacing;
        qreal before;
        qreal after;
    };
    // From one heading level to the next the space before falls by 4 (28, 24, 20, 16) and the
    // space after by 2 (10, 8, 6, 4).
    const std::vector<Case> cases{{"body", F::body(), 6, 0, 14},
        {"heading1", F::heading(RichBlockType::heading1), 4, 28, 10},
        {"heading2", F::heading(RichBlockType::heading2), 4, 24, 8},
        {"heading3", F::heading(RichBlockType::heading3), 4, 20, 6},
        {"heading4", F::heading(RichBlockType::heading4), 4, 16, 4},
        {"bulletList", F::listText(RichBlockType::bulletList), 4, 0, 4},
        {"numberedList", F::listText(RichBlockType::numberedList), 4, 0, 4},
        {"blockquote", F::blockquote(), 4, 12, 12}, {"codeBlock", F::codeBlock(), 3, 0, 2},
        {"horizontalRule", F::horizontalRule(), 0, 20, 20}};
    for (const Case& c : cases) {
        const QTextBlockFormat& block = c.format.block;
        // Qt keeps this as a bare number beside a separate height type; the gaps between
        // paragraphs are the block's margins.
        EXPECT_EQ(block.lineHeight(), c.lineSpacing) << c.name;
        EXPECT_EQ(block.topMargin(), c.before) << c.name;
        EXPECT_EQ(block.bottomMargin(), c.after) << c.name;
    }
}

TEST(RichTextConversionTest, TablesBecomeGridsWhileReadingAndComeBackAsRows)
{
    struct Case {
        const char* markdown;
        const char* back;
    };
    // A grid comes back with plain --- separators and unstyled cells, so alignment, bold and code
    // are lost, and blank lines set it off from its neighbours. A short row is filled to the
    // header's width: "| 1 |" under three columns gains two empty cells.
    const std::vector<Case> cases{
        {"before\n| h1 | h2 |\n| :-- | --: |\n| **b** | `c` |\nafter",
            "before\n\n| h1 | h2 |\n| --- | --- |\n| b | c |\n\nafter"},
        {"| a | b | c |\n|---|---|---|\n| 1 |", "| a | b | c |\n| --- | --- | --- |\n| 1 |   |   |"},
        {"| | second |\n|---|---|", "|   | second |\n| --- | --- |"},
        {"not a table\n---", "not a table\n---"},
    };
    // The grid flag is on here; the first test runs a table without it and gets ":-:" back
    // unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(roundTrip(QString::fromUtf8(c.markdown), true).toStdString(), c.back) << c.markdown;
}

TEST(RichTextConversionTest, TableRowsSplitIntoCells)
{
    // The outer pipes add no cells, but the gap between two inner pipes is kept as an empty one,
    // so later cells stay in their columns.
    EXPECT_EQ(MarkdownTables::tableCells(QStringLiteral("| a | | b |")),
        (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(MarkdownTables::tableCells(QStringLiteral("a | b")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Spaces around the row and colons for alignment are allowed.
    EXPECT_TRUE(MarkdownTables::isTableSeparatorRow(QStringLiteral(" |:--|--:| ")));
    // Dashes without a pipe are a rule, which is why "not a table" above stays text.
    EXPECT_FALSE(MarkdownTables::isTableSeparatorRow(QStringLiteral("---")));
    // One cell with anything else in it rules out the whole row.
    EXPECT_FALSE(MarkdownTables::isTableSeparatorRow(QStringLiteral("|---|x|")));
}

// Rich text from elsewhere (a paste) has no block types: lists, large bold lines and pictures.
TEST(RichTextConversionTest, ForeignRichTextReadsAsMarkdown)
{
    QTextDocument document;
    // Qt's HTML import sets lists, font sizes and character formats but none of the editor's block
    // types, so the types have to be worked out from those.
    document.setHtml(QStringLiteral("<p style='font-size:24px'><b>Big title</b></p><ol><li>first</li></ol>"
                                    "<ul><li>dot</li></ul><p>see <i>this</i> <img src='x.png'> <a "
                                    "href='https://example.org/a'>link</a> <code>x</code></p>"));
    // The bold 24px line reads as a second-level heading. The picture leaves nothing behind, so
    // the spaces on both sides of it meet as two.
    EXPECT_EQ(RichTextMarkdown::markdown(document),
        QStringLiteral("## Big title\n1. first\n- dot\nsee *this*  [link](https://example.org/a) `x`"));
}

} // namespace
} // namespace keldra
