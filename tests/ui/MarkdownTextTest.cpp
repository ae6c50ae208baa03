/*
 * Turns Markdown strings into Qt text documents and checks the blocks, character formats, lists
 * and tables that come out, then drives the widget itself for measuring, drawing, selecting and
 * opening links. Tests of the document go through build() or the builder directly and need no
 * widget; formatAt() and blockWith() then find the run or block to inspect by its text. Tests of
 * the widget size it first, because the positions and images they read depend on the layout. The
 * URL handler and the appearance override are shared by the whole process, so the tests that set
 * them clear them at the end.
 */
#include "support/MouseEvents.h"
#include "support/OpenedLinks.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MarkdownDocumentBuilder.h"
#include "ui/MarkdownText.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

// The format of the run that is exactly the text, else of the first run that contains it.
QTextCharFormat formatAt(const QTextDocument& document, const QString& text)
{
    // The exact pass covers the whole document before the looser one starts. Looking for "it" in
    // "Para with **bold**, *it*" shows why: the first run, "Para with ", contains "it" inside
    // "with", and a single loose pass would return its upright format.
    for (const bool exact : {true, false})
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (exact ? it.fragment().text() == text : it.fragment().text().contains(text))
                    return it.fragment().charFormat();
    // Records the failure without leaving the test, so the caller goes on with a default format. A
    // later check that something is absent may pass on that default, but the test has failed
    // already.
    ADD_FAILURE() << "no fragment with " << text.toStdString();
    return {};
}

// Matches any part of a block's text and returns the first hit in document order, so the text
// asked for must not occur in an earlier block. Blocks inside table cells are visited too.
QTextBlock blockWith(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    ADD_FAILURE() << "no block with " << text.toStdString();
    // An invalid block has empty text and no list, which is why callers assert a list before they
    // use it.
    return {};
}

// Darkness is an argument of its own and not part of the inputs, so one test can build the same
// inputs both ways without touching the shared appearance.
void build(const MarkdownText::Inputs& inputs, QTextDocument& document, bool dark = false)
{
    MarkdownDocumentBuilder(MarkdownText::style(inputs), dark).build(inputs.content, document);
}

TEST(MarkdownTextTest, InputsChooseFontsHeadingsAndQuotes)
{
    // The fonts are indexed by the numeric value of the role, so the order of the roles and the
    // order of the fonts have to change together.
    const auto charterH1 = CharterFontGroup{}.fonts()[std::size_t(MarkdownRole::heading1)];
    EXPECT_EQ(charterH1, Fonts::named("Charter-Bold", 22));
    EXPECT_EQ(CharterFontGroup{}.fonts()[std::size_t(MarkdownRole::heading6)], Fonts::named("Charter-Roman", 16));
    EXPECT_EQ(CharterFontGroup{}.fonts()[std::size_t(MarkdownRole::blockQuote)], Fonts::named("Charter-Italic", 16));
    EXPECT_EQ(CharterFontGroup{}.fonts()[std::size_t(MarkdownRole::tableHeader)], Fonts::named("Charter-Bold", 15));

    // The five values are the content, whether the serif faces are used, the line spacing, an
    // optional component spacing, and whether headings and quotes get the document look. Without
    // the serif faces the last one changes neither fonts, colours nor quotes.
    const MarkdownStyle plain = MarkdownText::style({"x", false, 0, std::nullopt, false});
    const MarkdownStyle plainWithHeadings = MarkdownText::style({"x", false, 0, std::nullopt, true});
    EXPECT_EQ(plain.fonts, plainWithHeadings.fonts);
    EXPECT_EQ(plain.foregrounds, plainWithHeadings.foregrounds);
    EXPECT_EQ(plain.quoteStyle, plainWithHeadings.quoteStyle);
    EXPECT_EQ(plain.componentSpacing, MarkdownStyle::defaultComponentSpacing);

    // Serif faces alone change the fonts only: headings stay without a colour of their own and
    // quotes stay plain until the fifth value is set as well.
    const MarkdownStyle serif = MarkdownText::style({"x", true, 0, std::nullopt, false});
    EXPECT_EQ(serif.fonts, CharterFontGroup{}.fonts());
    EXPECT_FALSE(serif.foreground(MarkdownRole::heading1));
    EXPECT_EQ(serif.quoteStyle, MarkdownQuoteStyle::plain);

    // The explicit 0.0 must come through as zero spacing. Treating it like an unset value would
    // give the default spacing instead.
    const MarkdownStyle document = MarkdownText::style({"x", true, 3, 0.0, true});
    EXPECT_EQ(*document.foreground(MarkdownRole::heading3), Palette::shared()[96]);
    EXPECT_FALSE(document.foreground(MarkdownRole::tableBody));
    EXPECT_EQ(document.quoteStyle, MarkdownQuoteStyle::gitHub);
    EXPECT_EQ(document.componentSpacing, 0);
    EXPECT_EQ(document.lineSpacing, 3);
}

// A code block's lines stay one shaded block, and read back line by line with the blank one kept.
TEST(MarkdownTextTest, ACodeBlockIsOneShadedBlockOfItsLines)
{
    QTextDocument document;
    build({"Before\n\n```\nlet x = 1\n\nprint(x)\n```\n\nAfter", false, 0, std::nullopt, false}, document);
    // toPlainText() writes block ends and line separators alike as newlines, so this string can't
    // show how many blocks there are. The block's own text, checked next, can.
    EXPECT_EQ(document.toPlainText(), "Before\nlet x = 1\n\nprint(x)\nAfter");
    const QTextBlock code = blockWith(document, "let x");
    // The three code lines are joined by line separators inside one block. The blank line in the
    // middle has no characters, so it appears as two separators in a row.
    EXPECT_EQ(code.text(), QStringLiteral("let x = 1") + QChar(QChar::LineSeparator) + QChar(QChar::LineSeparator) + "print(x)");
    EXPECT_NE(code.blockFormat().background().style(), Qt::NoBrush);
    // With "After" as the very next block, the newline before the closing fence has left no empty
    // block behind.
    EXPECT_EQ(code.next().text(), "After");
    // A block inserted through a text cursor without a format of its own takes over the previous
    // block's format, so the shading has to be dropped explicitly for the paragraph after the
    // code.
    EXPECT_EQ(code.next().blockFormat().background().style(), Qt::NoBrush);
}

TEST(MarkdownTextTest, InputsCompareByAllFive)
{
    const MarkdownText::Inputs base{"text", true, 2, std::nullopt, true};
    MarkdownText::Inputs other = base;
    EXPECT_EQ(base, other);
    other.lineSpacing = 3;
    EXPECT_NE(base, other);
    // Starting again from the base leaves the component spacing as the sole difference in the
    // second comparison.
    other = base;
    // Unset and zero must compare as different, since they lead to different styles: the default
    // spacing and none.
    other.componentSpacing = 0.0;
    EXPECT_NE(base, other);
}

TEST(MarkdownTextTest, DocumentHeadingsAreGreenInEachAppearance)
{
    QTextDocument light;
    QTextDocument dark;
    const MarkdownText::Inputs inputs{"# Title\n\nBody", true, 0, std::nullopt, true};
    build(inputs, light, false);
    build(inputs, dark, true);
    EXPECT_EQ(formatAt(light, "Title").foreground().color(), Color::fromHex(0x344A40));
    EXPECT_EQ(formatAt(dark, "Title").foreground().color(), Color::fromHex(0xA9CDBA));
    // A run's format holds just the font properties set on it; resolving against the document's
    // default font fills in the rest. The expected family comes from Fonts::named() and not from a
    // literal, so the check follows whatever family that call yields on this machine.
    EXPECT_EQ(formatAt(light, "Title").font().resolve(light.defaultFont()).family(), Fonts::named("Charter-Bold", 22).family());
    EXPECT_EQ(formatAt(light, "Title").fontPointSize(), Fonts::named("Charter-Bold", 22).pointSizeF());
    // The heading's colour must end with its block and not carry on into the paragraph below.
    EXPECT_NE(formatAt(light, "Body").foreground().color(), Color::fromHex(0x344A40));
}

TEST(MarkdownTextTest, BuildsGitHubFlavouredBlocks)
{
    QTextDocument document;
    build({"Para with **bold**, *it*, ~~gone~~, `code` and https://example.com/x.\n\n"
           "| A | B |\n|:--|--:|\n| 1 | 2 |\n\n"
           "- [x] done\n- [ ] open\n\n"
           "3. third\n4. fourth\n\n"
           "```\nlet x = 1\n```\n\n> quoted",
              false, 0, std::nullopt, false},
        document);
    EXPECT_EQ(formatAt(document, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(document, "it").fontItalic());
    EXPECT_TRUE(formatAt(document, "gone").fontStrikeOut());
    // The size given here has no effect on the check, as only the families are compared.
    EXPECT_EQ(formatAt(document, "code").font().family(), monospacedFont(1).family());
    // The address is typed bare, with no link markup, and a full stop follows it. The stop belongs
    // to the sentence and must stay out of the target.
    EXPECT_EQ(formatAt(document, "https://example.com/x").anchorHref(), "https://example.com/x");

    QTextTable* table = nullptr;
    // Qt keeps a table as a child frame of the frame around it, so a top-level table is found
    // among the root frame's children.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* found = qobject_cast<QTextTable*>(frame))
            table = found;
    ASSERT_NE(table, nullptr);
    // The line of dashes sets the alignments and makes no row: one header and one body row give 2.
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), "2");
    // An alignment can also carry vertical flags, so the mask leaves just the horizontal part to
    // compare.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // The check box is a marker on the block and not part of its text, and the item still belongs
    // to a list.
    EXPECT_EQ(blockWith(document, "done").blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
    EXPECT_EQ(blockWith(document, "open").blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
    EXPECT_NE(blockWith(document, "done").textList(), nullptr);
    // The number of an ordered item is part of the block's text, and it follows the 3 the source
    // starts with instead of counting from 1.
    EXPECT_EQ(blockWith(document, "third").text(), "3. third");
    EXPECT_EQ(blockWith(document, "let x").text(), "let x = 1");
    EXPECT_EQ(blockWith(document, "quoted").blockFormat().leftMargin(), 20);
}

// Every cell of a column takes that column's alignment, whatever its neighbours take, and every
// other body row is shaded.
TEST(MarkdownTextTest, TableCellsTakeTheirColumnsAlignmentAndRowsAlternate)
{
    QTextDocument document;
    build({"| L | C | R |\n|:--|:-:|--:|\n| a | b | c |\n| d | e | f |\n| g | h | i |\n| j | k | l |\n", false, 0,
           std::nullopt, false},
          document);
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    // Stops here on a wrong shape, because the loops below ask for cells by fixed row and column.
    ASSERT_EQ(table->rows(), 5);
    ASSERT_EQ(table->columns(), 3);
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // One letter for each cell, row by row, header first. Row 2, column 1 is at 2 * 3 + 1 = 7,
    // which is "e".
    const QString texts = QStringLiteral("LCRabcdefghijkl");
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            const QTextBlock block = cell.firstCursorPosition().block();
            EXPECT_EQ(block.text(), texts.mid(row * 3 + column, 1));
            EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, alignments[column]) << row << column;
            // Row 0 is the header and stays unshaded, though it is even. Of the body rows 1 to 4,
            // rows 2 and 4 are shaded, the ones starting with "d" and "j".
            EXPECT_EQ(cell.format().hasProperty(QTextFormat::BackgroundBrush), row > 0 && row % 2 == 0) << row << column;
        }
    }
}

// Each item joins its own list in order, also after a table or a nested list inside the item
// before it.
TEST(MarkdownTextTest, ListItemsJoinTheirListInOrder)
{
    // The number counts from zero, as itemNumber() does, so the third item of a list is 2.
    struct Case {
        const char* markdown;
        const char* first;
        const char* later;
        int laterNumber;
    };
    // In the second case a table's cells lie between the two items, yet "two" is still item 1. The
    // last two cases read the same source from both levels: "after" is item 1 of the outer list,
    // not 3, because "inner" and "deeper" count in their own list.
    const Case cases[] = {
        {"- one\n- two\n- three", "one", "three", 2},
        {"1. one\n\n   | a |\n   |---|\n   | cell |\n2. two", "one", "two", 1},
        {"- outer\n  - inner\n  - deeper\n- after", "outer", "after", 1},
        {"- outer\n  - inner\n  - deeper\n- after", "inner", "deeper", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.markdown);
        QTextDocument document;
        MarkdownDocumentBuilder(MarkdownStyle::standard(), false).build(QString::fromUtf8(test.markdown), document);
        const QTextBlock first = blockWith(document, QString::fromUtf8(test.first));
        const QTextBlock later = blockWith(document, QString::fromUtf8(test.later));
        // Without this, two blocks that both lack a list would compare as equal below, and the
        // number would be asked of a null pointer.
        ASSERT_NE(first.textList(), nullptr);
        EXPECT_EQ(later.textList(), first.textList());
        EXPECT_EQ(first.textList()->itemNumber(later), test.laterNumber);
    }
    QTextDocument nested;
    MarkdownDocumentBuilder(MarkdownStyle::standard(), false).build(QStringLiteral("- outer\n  - inner\n- after"), nested);
    // "after" comes directly behind "inner" in the document, so joining whichever list was used
    // last would put it in the nested one.
    EXPECT_NE(blockWith(nested, "inner").textList(), blockWith(nested, "after").textList());
}

TEST(MarkdownTextTest, RawHtmlShowsAsTextAndNeverRuns)
{
    QTextDocument document;
    build({"<script>alert(1)</script>\n\nHello <b>there</b> <img src=x onerror=y>", false, 0, std::nullopt, false},
        document);
    // The script stands alone as an HTML block, while the tags around "there" are inline HTML
    // within a paragraph. Markdown treats these as different constructs, so both need a check.
    EXPECT_TRUE(document.toPlainText().contains("<script>alert(1)</script>"));
    EXPECT_TRUE(document.toPlainText().contains("Hello <b>there</b>"));
    EXPECT_FALSE(formatAt(document, "there").fontWeight() == QFont::Bold);
    // toHtml() escapes angle brackets that are part of the text, so a bare tag in its output would
    // mean the source had been taken as markup.
    EXPECT_FALSE(document.toHtml().contains("<b>there"));
}

TEST(MarkdownTextTest, SoftBreaksJoinAndHardBreaksStay)
{
    QTextDocument document;
    build({"one\ntwo  \nthree", false, 0, std::nullopt, false}, document);
    EXPECT_EQ(document.blockCount(), 1);
    // A single newline becomes a space. The two spaces before the second newline make a hard
    // break, which is a line separator within the same block, so the block count stays 1.
    EXPECT_EQ(document.firstBlock().text(), QString("one two") + QChar::LineSeparator + "three");
}

TEST(MarkdownTextTest, ComponentSpacingSeparatesBlocks)
{
    QTextDocument spaced;
    QTextDocument touching;
    build({"first\n\nsecond", false, 0, std::nullopt, false}, spaced);
    build({"first\n\nsecond", false, 0, 0.0, false}, touching);
    // The gap is the top margin of the later block. The first block gets none, so the text starts
    // flush with the top of the document.
    EXPECT_EQ(blockWith(spaced, "second").blockFormat().topMargin(), MarkdownStyle::defaultComponentSpacing);
    EXPECT_EQ(blockWith(touching, "second").blockFormat().topMargin(), 0);
    EXPECT_EQ(blockWith(spaced, "first").blockFormat().topMargin(), 0);
}

// Nesting far deeper than any stack holds frames for still renders: the walk's depth is bounded
// whatever the input's. It runs on a thread of a known stack, so the machine's default plays no part.
TEST(MarkdownTextTest, DeepNestingStaysWithinBounds)
{
    // Three separate kinds of depth: 200,000 nested quotes, 30,000 emphasis marks on each side of
    // one letter, and 20,000 lists opened on a single line.
    const QString markdown = QString(200000, u'>') + " deep `code` and <b>html</b>\n\n" + QString(30000, u'*') + "x"
                             + QString(30000, u'*') + "\n\n" + QString("- ").repeated(20000) + "item";
    const MarkdownDocumentBuilder builder(MarkdownText::style({}), false);
    QStringList lines;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // The document is created and destroyed on the thread that uses it, and just the lines of
        // text leave it.
        QTextDocument document;
        builder.build(markdown, document);
        lines = document.toPlainText().split(u'\n');
    }));
    // The stack size takes effect only if set before start(). 8 << 20 is 8,388,608 bytes, or 8
    // MiB.
    thread->setStackSize(8 << 20);
    thread->start();
    // The lambda writes to locals of this test by reference, so the thread must have finished
    // before the lines are read or the locals go away.
    thread->wait();
    // Each expected line must equal a whole line of the output, so a quote or emphasis mark left
    // over in it would fail the check.
    for (const char* line : {"deep code and <b>html</b>", "x", "item"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
}

TEST(MarkdownTextTest, PiecesFollowOneAnotherAndEachIsReadAlone)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const std::vector<MarkdownDocumentPiece> pieces{
        {.text = "Title *as typed*", .isMarkdown = false, .plainFormat = bold},
        {.text = "```\nunclosed fence", .spaceAbove = 4},
        {.text = "After *the* fence", .italic = true, .spaceAbove = 9},
        {.text = "", .spaceAbove = 9},
        {.text = "[plan]: https://example.com/plan\n\nLast", .spaceAbove = 9},
        {.text = "No [plan] here", .spaceAbove = 9},
    };
    QTextDocument document;
    // Returns one character position for each piece, in the same order, which findBlock() turns
    // into the block where the piece begins.
    const std::vector<int> starts = MarkdownDocumentBuilder(MarkdownText::style({}), false).build(pieces, document);
    ASSERT_EQ(starts.size(), pieces.size());
    // A piece that isn't Markdown keeps its asterisks and takes the format given with it.
    EXPECT_EQ(document.findBlock(starts[0]).text(), "Title *as typed*");
    EXPECT_EQ(formatAt(document, "Title *as typed*").fontWeight(), QFont::Bold);
    EXPECT_EQ(document.findBlock(starts[1]).text(), "unclosed fence");
    EXPECT_EQ(document.findBlock(starts[1]).blockFormat().topMargin(), 4);
    // The fence a piece leaves open ends with it.
    EXPECT_EQ(document.findBlock(starts[2]).text(), "After the fence");
    EXPECT_FALSE(formatAt(document, "After the fence").fontFixedPitch());
    EXPECT_TRUE(formatAt(document, "After the fence").fontItalic());
    EXPECT_FALSE(formatAt(document, "unclosed fence").fontItalic());
    EXPECT_EQ(document.findBlock(starts[2]).blockFormat().topMargin(), 9);
    // An empty text keeps its line, as a document of its own would.
    EXPECT_TRUE(document.findBlock(starts[3]).text().isEmpty());
    // A link definition produces no block, so this piece begins at its only paragraph.
    EXPECT_EQ(document.findBlock(starts[4]).text(), "Last");
    // Nor does a link defined in one piece reach the next.
    EXPECT_EQ(document.findBlock(starts[5]).text(), "No [plan] here");
    EXPECT_FALSE(formatAt(document, "No [plan] here").isAnchor());
    // Six pieces give one block each: the empty one still counts, and the link definition adds
    // nothing.
    EXPECT_EQ(document.blockCount(), 6);
}

TEST(MarkdownTextTest, ATextMeasuredUnwrappedDrawsAsOneLaidOutAtItsWidth)
{
    // Plain text keeps its unwrapped layout at a width that holds it; a table or code does not.
    for (const char* content :
         {"Plain **bold** and `code` with [a link](https://example.com) and more words.\n\n- one\n- two",
          "| a | b |\n|---|---|\n| Words that can wrap in a cell | 2 |\n\n```\ncode\n```"}) {
        // The two widgets differ in one respect: this one is asked for its natural width before
        // any height, the other is never asked. Both must then agree on height, pixels and links.
        MarkdownText measured({.content = content});
        MarkdownText direct({.content = content});
        const int width = measured.naturalWidth() + 40;
        EXPECT_EQ(measured.heightForWidth(width), direct.heightForWidth(width)) << content;
        // Each is sized by its own answer, so a difference in height would show as images of
        // different sizes.
        measured.resize(width, measured.heightForWidth(width));
        direct.resize(width, direct.heightForWidth(width));
        EXPECT_EQ(measured.grab().toImage(), direct.grab().toImage()) << content;
        EXPECT_EQ(measured.anchorAt({5, 5}), direct.anchorAt({5, 5})) << content;

        // Narrower than its longest line, it wraps and draws as laid out there.
        const int narrow = measured.naturalWidth() / 2;
        // The widget already has a layout for the wide size. Reusing it at half the natural width
        // would give the same height and fail here.
        EXPECT_GT(measured.heightForWidth(narrow), measured.heightForWidth(width)) << content;
        measured.resize(narrow, measured.heightForWidth(narrow));
        direct.resize(narrow, direct.heightForWidth(narrow));
        EXPECT_EQ(measured.grab().toImage(), direct.grab().toImage()) << content;
    }
}

TEST(MarkdownTextTest, TakesTheHeightItsTextNeeds)
{
    MarkdownText text({"A paragraph long enough to wrap onto several lines when it is narrow enough to make it wrap.",
        false, 0, std::nullopt, false});
    EXPECT_GT(text.heightForWidth(80), text.heightForWidth(800));
    EXPECT_TRUE(text.textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(MarkdownTextTest, MeasuresAgainAfterTheFontChanges)
{
    MarkdownText text({"A paragraph long enough to wrap onto several lines at this width, and then some more.",
        false, 0, std::nullopt, false});
    const int before = text.heightForWidth(200);
    // Asking twice at one width must give one answer. The width stays at 200 for the larger font
    // too, so a height remembered by width alone would be out of date below.
    EXPECT_EQ(text.heightForWidth(200), before);
    QFont larger = text.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    text.setFont(larger);
    EXPECT_GT(text.heightForWidth(200), before);
}

TEST(MarkdownTextTest, DragSelectsForCopyAndAClickOpensTheLink)
{
    test::OpenedLinks links;
    // Sends https links to the recorder's "open" slot, so the click below starts no browser.
    QDesktopServices::setUrlHandler("https", &links, "open");
    MarkdownText text({"Plain words then [the plan](https://example.com/plan) here.", false, 0, std::nullopt, false});
    // The lines read below exist only once the text has been laid out, so the size comes first.
    text.resize(600, text.heightForWidth(600));
    const QTextBlock block = text.document()->firstBlock();
    // A line's rectangle is relative to its block's layout, so the layout's position is added. The
    // result serves as a widget position, which holds while the text is drawn from the widget's
    // origin.
    const QRectF line = block.layout()->lineAt(0).rect().translated(block.layout()->position());
    const qreal middle = line.center().y();

    test::sendMouse(text, QEvent::MouseButtonPress, {line.left() + 1, middle});
    test::sendMouse(text, QEvent::MouseMove, {line.left() + 40, middle});
    test::sendMouse(text, QEvent::MouseButtonRelease, {line.left() + 40, middle});
    // An empty selection has to stop the test here, since any string starts with the empty one and
    // the next check would pass.
    ASSERT_FALSE(text.selectedText().isEmpty());
    // How many letters the 39-pixel drag covers depends on the font, so the check accepts any
    // beginning of the words.
    EXPECT_TRUE(QString("Plain words").startsWith(text.selectedText()));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&text, &copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.selectedText());
    EXPECT_TRUE(links.urls.empty());

    // "the plan" starts at character 17, after "Plain words then ", so this is 19, well inside the
    // link and not on its edge. With a single block, an index into the plain text is also a
    // position in the block's layout.
    const int linkAt = text.toPlainText().indexOf("the plan") + 2;
    const QPointF onLink(block.layout()->lineAt(0).cursorToX(linkAt) + block.layout()->position().x(), middle);
    EXPECT_EQ(text.anchorAt(onLink), "https://example.com/plan");
    test::click(text, onLink);
    ASSERT_EQ(links.urls.size(), 1u);
    EXPECT_EQ(links.urls[0], QUrl("https://example.com/plan"));
    // The click also clears the selection the drag left.
    EXPECT_TRUE(text.selectedText().isEmpty());
    // The handler points at a local of this test, so it is removed before that local goes.
    QDesktopServices::unsetUrlHandler("https");
}

TEST(MarkdownTextTest, Screenshots)
{
    const QString sample = "# Launch plan\n\nThe **budget** is *signed*; see [the doc](https://example.com) and `plan.md`.\n\n"
                           "## Steps\n\n- [x] Draft\n- [ ] Review\n  - nested point\n\n1. One\n2. Two\n\n"
                           "| Owner | Due |\n|:--|--:|\n| Ann | Mon |\n| Bo | Tue |\n\n"
                           "> Ship it when ready.\n\n```\nlet value = 1\n```\n\n---\n\nDone ~~later~~.";
    // Indexed by the serif flag: 0 holds the plain pair of images, 1 the document pair.
    test::LightAndDark plainAndDocument[2];
    for (const bool dark : {false, true}) {
        // Set before the page is created, so the widget is built and drawn under the appearance
        // being captured.
        Appearance::shared().setOverride(dark);
        for (const bool serif : {false, true}) {
            QWidget page;
            page.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&page);
            // The layout hands the widget to the page, which deletes it. The serif flag fills both
            // the second and the fifth input, so the two variants are plain and full document
            // look.
            layout->addWidget(new MarkdownText({sample, serif, 2, std::nullopt, serif}));
            page.resize(520, 760);
            const QString name = QString("markdown-%1-%2").arg(serif ? "document" : "plain", dark ? "dark" : "light");
            plainAndDocument[serif].of(dark) = test::takeScreenshot(page, name);
        }
    }
    for (const test::LightAndDark& shots : plainAndDocument)
        EXPECT_TRUE(test::drawnInLightAndDark(shots));
    EXPECT_TRUE(plainAndDocument[0].light != plainAndDocument[1].light) << "the document's serif face shows";
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
