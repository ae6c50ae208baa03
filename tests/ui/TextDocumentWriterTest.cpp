/*
 * Checks that TextDocumentWriter fills a QTextDocument with the same blocks, tables and lists that
 * a cursor would make. Each test writes inside an inner scope and reads the document's structure
 * through Qt's own classes once the writer is gone. The writer works forwards: formats are set
 * before the text they apply to, cells are entered in rising order, and each table is left before
 * writing goes on after it.
 */
#include "ui/TextDocumentWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace keldra {
namespace {

QTextCharFormat bold()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// Empty blocks are listed too, which is how a break at the very end of the text shows up as a last
// "".
QStringList blockTexts(const QTextDocument& document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

// Line breaks in the text end blocks as a cursor's insertion ends them, and a frame's marks in
// the text never open or close a frame.
TEST(TextDocumentWriterTest, BreaksInTheTextEndBlocksOfTheCurrentFormat)
{
    struct Case {
        QString text;
        QStringList blocks;
    };
    // A "\r\n" pair counts as one break, so the second case gives three blocks, not four. The
    // characters 0xfdd0 and 0xfdd1 are the ones Qt uses inside a document to mark where a frame
    // begins and ends; here they must act as plain breaks. A line separator stays inside its
    // block.
    const Case cases[] = {
        {"one\ntwo", {"one", "two"}},
        {"one\r\ntwo\rthree", {"one", "two", "three"}},
        {QString("a") + QChar::ParagraphSeparator + "b", {"a", "b"}},
        {QString("a") + QChar(0xfdd0) + "b" + QChar(0xfdd1) + "c", {"a", "b", "c"}},
        {"trailing\n", {"trailing", ""}},
        {QString("a") + QChar::LineSeparator + "b", {QString("a") + QChar::LineSeparator + "b"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        QTextDocument document;
        QTextBlockFormat indented;
        indented.setIndent(2);
        {
            TextDocumentWriter writer(document);
            writer.setBlockFormats(indented, {});
            writer.insertText(test.text, bold());
            // The count includes the document's closing block mark, so the writer stands just
            // before it: "one\ntwo" has 7 characters, a count of 8 and a position of 7.
            EXPECT_EQ(writer.position(), document.characterCount() - 1);
        }
        EXPECT_EQ(blockTexts(document), test.blocks);
        EXPECT_TRUE(document.rootFrame()->childFrames().isEmpty());
        // Each block must carry the indent, the first one included, though it was there before the
        // writer. An empty block has no fragments, so only its indent is checked.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            EXPECT_EQ(block.blockFormat().indent(), 2);
            for (auto it = block.begin(); !it.atEnd(); ++it)
                EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
        }
    }
}

// A table written cell by cell, a cell skipped and one holding a table of its own, reads back
// as one a cursor would have made: each cell's text, shading and alignment where it belongs, and
// the writing goes on after it.
TEST(TextDocumentWriterTest, ATableTakesItsCellsInOrderAndWritingGoesOnAfterIt)
{
    QTextDocument document;
    QTextTableCellFormat shaded;
    shaded.setBackground(Qt::yellow);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    QTextTable* outer = nullptr;
    QTextTable* inner = nullptr;
    {
        TextDocumentWriter writer(document);
        writer.insertText("before", {});
        // Two columns and four cells make two rows, filled row by row: cell 1 is row 0, column 1,
        // and cell 3 is row 1, column 1. Each cell gives its cell format, then its block format.
        outer = writer.insertTable(2, {}, {{{}, {}}, {{}, right}, {shaded, {}}, {shaded, right}});
        writer.enterCell(0);
        writer.insertText("a", bold());
        writer.enterCell(1);
        // While the inner table is open, enterCell counts in that table. leaveTable goes back to
        // the outer one, so the later enterCell(3) means the outer table's last cell, and cell 2
        // is passed over and stays empty.
        inner = writer.insertTable(1, {}, {{}});
        writer.enterCell(0);
        writer.insertText("nested", {});
        writer.leaveTable();
        writer.enterCell(3);
        writer.insertText("d", {});
        writer.leaveTable();
        QTextBlockFormat indented;
        indented.setIndent(1);
        writer.setBlockFormats(indented, bold());
        writer.insertText("after", {});
    }
    ASSERT_EQ(outer->rows(), 2);
    ASSERT_EQ(outer->columns(), 2);
    EXPECT_EQ(outer->cellAt(0, 0).firstCursorPosition().block().text(), "a");
    EXPECT_EQ(outer->cellAt(1, 0).firstCursorPosition().block().text(), "");
    EXPECT_EQ(outer->cellAt(1, 1).firstCursorPosition().block().text(), "d");
    EXPECT_EQ(outer->cellAt(1, 1).firstCursorPosition().blockFormat().alignment(), Qt::AlignRight);
    // Cell 0 asked for no alignment, so the right alignment of its neighbours must not spread to
    // it.
    EXPECT_NE(outer->cellAt(0, 0).firstCursorPosition().blockFormat().alignment(), Qt::AlignRight);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(outer->cellAt(row, column).format().hasProperty(QTextFormat::BackgroundBrush), row == 1);
    ASSERT_EQ(document.rootFrame()->childFrames(), QList<QTextFrame*>{outer});
    EXPECT_EQ(outer->childFrames(), QList<QTextFrame*>{inner});
    EXPECT_EQ(inner->cellAt(0, 0).firstCursorPosition().block().text(), "nested");
    EXPECT_EQ(document.lastBlock().text(), "after");
    // The block after the table starts right behind the table's end mark, with no empty block in
    // between.
    EXPECT_EQ(document.lastBlock().position(), outer->lastPosition() + 1);
    EXPECT_EQ(document.lastBlock().blockFormat().indent(), 1);
    EXPECT_EQ(document.lastBlock().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(document.firstBlock().text(), "before");
}

// A table right after another, and one that ends the writing, each close where their cells end.
TEST(TextDocumentWriterTest, TablesLeftWithNothingAfterThemStillEnd)
{
    QTextDocument document;
    QTextTable* first = nullptr;
    QTextTable* second = nullptr;
    {
        TextDocumentWriter writer(document);
        first = writer.insertTable(1, {}, {{}, {}});
        writer.enterCell(1);
        writer.insertText("one", {});
        writer.leaveTable();
        second = writer.insertTable(1, {}, {{}});
        writer.leaveTable();
        // The only cell is empty and was never entered, so the table's end mark follows its first
        // position directly, and the writer stands one further on.
        EXPECT_EQ(writer.position(), second->firstPosition() + 1);
    }
    ASSERT_EQ(document.rootFrame()->childFrames(), (QList<QTextFrame*>{first, second}));
    EXPECT_EQ(first->rows(), 2);
    EXPECT_EQ(first->cellAt(1, 0).firstCursorPosition().block().text(), "one");
    EXPECT_EQ(second->rows(), 1);
    // The last two characters are the table's end mark and the document's closing block mark,
    // hence 2 and not 1.
    EXPECT_EQ(second->lastPosition(), document.characterCount() - 2);
    EXPECT_EQ(document.toPlainText().trimmed(), "one");
}

// Blocks that carry a list's object index join it in order, inserted or given the format after.
TEST(TextDocumentWriterTest, BlocksJoinAListByItsIndex)
{
    QTextDocument document;
    QTextList* list = nullptr;
    {
        TextDocumentWriter writer(document);
        QTextListFormat format;
        format.setStyle(QTextListFormat::ListDecimal);
        list = writer.createList(format);
        QTextBlockFormat item;
        item.setObjectIndex(list->objectIndex());
        // The first block already exists, so it joins the list by being given the format; the
        // block for "two" joins as it is inserted.
        writer.setBlockFormats(item, {});
        writer.insertText("one", {});
        // A block format without the list's index ends the membership, yet the list stays open to
        // later blocks: "two" becomes its item 1, not the start of a new list.
        writer.insertBlock({}, {});
        writer.insertText("outside", {});
        writer.insertBlock(item, bold());
        writer.insertText("two", {});
    }
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0).text(), "one");
    EXPECT_EQ(list->item(1).text(), "two");
    EXPECT_EQ(list->item(1).charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(document.findBlockByNumber(1).textList(), nullptr);
}

} // namespace
} // namespace keldra
