// Paragraph directions and layout metrics the editor keeps for Qt's layout: what they give must be
// what Qt's own automatic direction and the widget would give.

#include "documents/ParagraphDirection.h"
#include "documents/views/MacRichTextEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Showing the editor at a fixed size and running the pending events gives the layout a real width
// before a test reads it.
std::unique_ptr<MacRichTextEditor> shownEditor(const QString& markdown)
{
    auto editor = std::make_unique<MacRichTextEditor>(markdown, MacRichTextEditor::Options{});
    editor->resize(600, 400);
    editor->show();
    QApplication::processEvents();
    return editor;
}

// Reads the direction the layout used, which can differ from what the block itself reports if a
// change never reached the layout. Asking for the bounding rectangle first makes Qt lay the block
// out, as layout may be put off until needed.
Qt::LayoutDirection laidOutDirection(const MacRichTextEditor& editor, int blockNumber)
{
    const QTextBlock block = editor.document()->findBlockByNumber(blockNumber);
    editor.document()->documentLayout()->blockBoundingRect(block);
    return block.layout()->textOption().textDirection();
}

// Keys that carry text beyond ASCII, one character each.
void typeAnyText(MacRichTextEditor& editor, const QString& text)
{
    // Walks 16-bit units, so a character beyond that range would be sent as two halves. The texts
    // typed in these tests stay within it.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&editor, &press);
    }
}

// Setting the position without keeping the anchor also clears any selection, so the next typed
// character inserts and replaces nothing.
void putDirectionCaret(MacRichTextEditor& editor, int position)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(position);
    editor.setTextCursor(cursor);
}

TEST(MacRichTextEditorDirectionTest, DirectionIsWhatQtsAutomaticDirectionGives)
{
    const QStringList texts = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("שלום"),
        QStringLiteral("مرحبا"),
        QStringLiteral("  12, 3 — שלום abc"),
        QStringLiteral("(!) abc שלום"),
        QStringLiteral("😀 שלום"),
        QString::fromUcs4(U"\U00010900 abc"), // Phoenician, right to left, beyond 16 bits
        QStringLiteral("\u200Fabc"),
        QStringLiteral("123 456"),
    };
    for (const QString& text : texts) {
        // Expected values come from an untouched QTextDocument, so the test follows Qt's own rule
        // instead of restating it.
        QTextDocument automatic;
        automatic.setPlainText(text);
        EXPECT_EQ(ParagraphDirection::of(text), automatic.firstBlock().textDirection()) << text.toStdString();
    }
}

TEST(MacRichTextEditorDirectionTest, RightToLeftParagraphsLayOutRightToLeft)
{
    // In the third line the list marker and the digits are not strong characters, so the Hebrew
    // word after them sets the direction.
    auto editor = shownEditor(QStringLiteral("# Title\nשלום עולם\n- 12 פריט\nplain"));
    const std::vector<Qt::LayoutDirection> expected
        = {Qt::LeftToRight, Qt::RightToLeft, Qt::RightToLeft, Qt::LeftToRight};
    for (int block = 0; block < 4; ++block) {
        EXPECT_EQ(editor->document()->findBlockByNumber(block).textDirection(), expected[block]) << block;
        EXPECT_EQ(laidOutDirection(*editor, block), expected[block]) << block;
    }
}

// Typing, deleting, splitting and undoing each leave every paragraph with the direction its text
// calls for, and the direction follows the text through undo and redo.
TEST(MacRichTextEditorDirectionTest, ParagraphFlipsWhenItsFirstStrongCharacterChanges)
{
    auto editor = shownEditor(QStringLiteral("abc\nsecond"));
    QTextDocument& document = *editor->document();
    // Looks the block up afresh on each call, because splitting and joining paragraphs shifts the
    // block numbers.
    const auto direction = [&](int block) { return document.findBlockByNumber(block).textDirection(); };

    putDirectionCaret(*editor, 0);
    typeAnyText(*editor, QStringLiteral("שלום "));
    EXPECT_EQ(direction(0), Qt::RightToLeft);
    EXPECT_EQ(laidOutDirection(*editor, 0), Qt::RightToLeft);
    EXPECT_EQ(direction(1), Qt::LeftToRight);

    // The four letters and the space typed above put position 5 just before "abc". Return there
    // leaves "abc" in a paragraph of its own, which must turn left to right instead of keeping the
    // direction of the one it was split from.
    putDirectionCaret(*editor, 5);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(direction(0), Qt::RightToLeft);
    EXPECT_EQ(direction(1), Qt::LeftToRight);
    EXPECT_EQ(document.findBlockByNumber(1).text(), QStringLiteral("abc"));

    // One undo takes back only the split, so the Hebrew text is still there and the joined
    // paragraph runs right to left.
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("שלום abc\nsecond"));
    EXPECT_EQ(direction(0), Qt::RightToLeft);
    while (document.isUndoAvailable())
        document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("abc\nsecond"));
    EXPECT_EQ(direction(0), Qt::LeftToRight);
    EXPECT_EQ(laidOutDirection(*editor, 0), Qt::LeftToRight);
    while (document.isRedoAvailable())
        document.redo();
    EXPECT_EQ(direction(0), Qt::RightToLeft);
    EXPECT_EQ(direction(1), Qt::LeftToRight);

    // A new cursor starts at position 0, so this selects all five characters of the first
    // paragraph. Deleting them empties it without joining it to the next, and an empty paragraph
    // goes left to right.
    QTextCursor leading(&document);
    leading.setPosition(5, QTextCursor::KeepAnchor);
    editor->setTextCursor(leading);
    QTest::keyClick(editor.get(), Qt::Key_Delete);
    EXPECT_EQ(document.findBlockByNumber(0).text(), QString());
    EXPECT_EQ(direction(0), Qt::LeftToRight);
    typeAnyText(*editor, QStringLiteral("مرحبا"));
    EXPECT_EQ(direction(0), Qt::RightToLeft);
    // The first paragraph is right to left at this point, so the check shows that loading new text
    // does not keep the old direction.
    editor->setMarkdownText(QStringLiteral("first\nsecond"));
    EXPECT_EQ(direction(0), Qt::LeftToRight);
}

// Text typed into a paragraph it turns is one step of the history, as any typed run is, and
// undoing it turns the paragraph back.
TEST(MacRichTextEditorDirectionTest, TypingThatTurnsAParagraphIsOneUndoStep)
{
    // Covers a turn each way, and an empty paragraph that gets its first strong character from the
    // typing.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("abc"), QStringLiteral("שלום ")},
        {QStringLiteral("שלום"), QStringLiteral("abc ")},
        {QString(), QStringLiteral("مرحبا")},
    };
    for (const auto& [start, typed] : cases) {
        auto editor = shownEditor(start);
        QTextDocument& document = *editor->document();
        const Qt::LayoutDirection before = document.firstBlock().textDirection();
        putDirectionCaret(*editor, 0);
        typeAnyText(*editor, typed);
        EXPECT_NE(document.firstBlock().textDirection(), before) << typed.toStdString();
        document.undo();
        EXPECT_EQ(document.toPlainText(), start) << typed.toStdString();
        // With nothing left to undo, neither the single characters nor the change of direction
        // made a step of their own, and loading the start text made none either.
        EXPECT_FALSE(document.isUndoAvailable()) << typed.toStdString();
        EXPECT_EQ(document.firstBlock().textDirection(), before) << typed.toStdString();
        EXPECT_EQ(laidOutDirection(*editor, 0), before) << typed.toStdString();
    }
}

// Fonts sized in points turn into pixels through the device's resolution, so a layout measuring
// with other values than the viewport's would place text differently from how it is painted. The
// values are compared, not the pointers, so the layout's device need not be the viewport itself.
TEST(MacRichTextEditorDirectionTest, LayoutMeasuresWithTheWidgetsResolution)
{
    auto editor = shownEditor(QStringLiteral("text"));
    const QPaintDevice* device = editor->document()->documentLayout()->paintDevice();
    ASSERT_NE(device, nullptr);
    const QPaintDevice& viewport = *editor->viewport();
    EXPECT_EQ(device->logicalDpiY(), viewport.logicalDpiY());
    EXPECT_EQ(device->logicalDpiX(), viewport.logicalDpiX());
    EXPECT_EQ(device->devicePixelRatio(), viewport.devicePixelRatio());
    EXPECT_EQ(device->width(), viewport.width());
}

} // namespace
} // namespace keldra
