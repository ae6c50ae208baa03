/*
 * Checks a read-only text widget through its document, its accessible interface and the events
 * sent to it: line spacing, literal display, selection, copying and height for width. Most tests
 * build the widget without a window through one helper and read positions from the document's
 * layout; the last puts it in a shown column. Asking for the height at a width is also what lays
 * the lines out, so it comes before line positions are read.
 */
#include "support/MouseEvents.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/SelectableText.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

// The height test needs this to take more lines at 300 than at 600 and more again at 160, so a
// shorter text could break it.
const QString paragraph = QStringLiteral("A paragraph long enough to wrap onto several lines at a narrow width, "
                                         "and then some more words to be sure of it.");

std::unique_ptr<SelectableText> reading(const QString& text, qreal lineSpacing = 3)
{
    return std::make_unique<SelectableText>(QStringLiteral("reading"), text, Fonts::named(QStringLiteral("Charter-Roman"), 16),
                                            Palette::ink, lineSpacing);
}

// The distance from one line's top to the next's, at a width that wraps the paragraph.
qreal linePitch(SelectableText& text)
{
    // Called for its effect on the layout, not its result: the lines measured below are those
    // wrapped at 160.
    text.heightForWidth(160);
    const QTextLayout* layout = text.document()->firstBlock().layout();
    EXPECT_GE(layout->lineCount(), 2);
    return layout->lineAt(1).y() - layout->lineAt(0).y();
}

// The extra space goes between every two lines, also across a line break.
TEST(SelectableTextTest, LinesAreSpacedByTheExtraSpace)
{
    // The pitch without extra space is the baseline. Subtracting it removes the font's own line
    // height, so the check does not depend on which font is found.
    const auto unspaced = reading(paragraph, 0);
    const qreal tight = linePitch(*unspaced);
    for (const qreal spacing : {2.0, 3.0}) {
        const auto spaced = reading(paragraph, spacing);
        EXPECT_NEAR(linePitch(*spaced) - tight, spacing, 0.05) << spacing;
        const auto broken = reading(QStringLiteral("One\nTwo"), spacing);
        // A line break starts a new block with a block format of its own, so the spacing has to be
        // set on both blocks, not just the first.
        for (QTextBlock block = broken->document()->begin(); block.isValid(); block = block.next()) {
            EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight)) << block.text().toStdString();
            EXPECT_EQ(block.blockFormat().lineHeight(), spacing) << block.text().toStdString();
        }
    }
}

// Whatever the text holds is shown as typed: no Markdown, HTML or entity is read, and assistive
// technology reads the same text as static text.
TEST(SelectableTextTest, TextIsShownAsTypedAndReadAsStaticText)
{
    const QString texts[] = {
        QStringLiteral("**bold** and *leaning* and `code`"),
        QStringLiteral("<b>tag</b> &amp; <a href=\"https://example.com\">link</a>"),
        QStringLiteral("# Not a heading\n- not a list\n> not a quote"),
        QStringLiteral("[a link](https://example.com) and https://example.com"),
        QStringLiteral("  spaced   out  \n\nafter an empty line"),
    };
    for (const QString& typed : texts) {
        SCOPED_TRACE(typed.toStdString());
        const auto text = reading(typed);
        EXPECT_EQ(text->toPlainText(), typed);
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            // Markup that had been interpreted would leave its trace in a fragment's format, as a
            // link, a weight or a slant, even where the plain text happened to match.
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                EXPECT_FALSE(format.isAnchor()) << fragment.fragment().text().toStdString();
                EXPECT_EQ(format.fontWeight(), QFont::Normal) << fragment.fragment().text().toStdString();
                EXPECT_FALSE(format.fontItalic()) << fragment.fragment().text().toStdString();
            }
        }
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(text.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->role(), QAccessible::StaticText);
        EXPECT_EQ(read->text(QAccessible::Name), typed);
    }
}

// A drag selects with the pointer; once clicked, the selecting keys move the selection's end and
// the copy key copies it.
TEST(SelectableTextTest, TextIsSelectedWithThePointerAndTheKeys)
{
    const auto text = reading(QStringLiteral("Ship on Friday, then fixes."));
    text->resize(600, text->heightForWidth(600));
    const QTextBlock block = text->document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const qreal middle = block.layout()->position().y() + line.y() + line.height() / 2;
    // The x of the gap before the character at a position. Document coordinates are used directly
    // as widget coordinates by the mouse events below.
    const auto xAt = [&](int position) { return block.layout()->position().x() + line.cursorToX(position); };

    // Half a pixel past the gap keeps the hit on the intended side of it. Positions 0 and 4
    // enclose the four letters of "Ship".
    test::sendMouse(*text, QEvent::MouseButtonPress, {xAt(0) + 0.5, middle});
    test::sendMouse(*text, QEvent::MouseMove, {xAt(4) + 0.5, middle});
    test::sendMouse(*text, QEvent::MouseButtonRelease, {xAt(4) + 0.5, middle});
    EXPECT_EQ(text->selectedText(), QStringLiteral("Ship"));

    // Each row goes on from the selection the row before left, so their order matters. The anchor
    // stays at 0 while the end moves: one character to 5, a word to 8, back to 7, to the line's
    // end, then home to 0, where nothing is selected.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* selected;
    } keys[] = {
        {Qt::Key_Right, Qt::ShiftModifier, "Ship "},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, "Ship on "},
        {Qt::Key_Left, Qt::ShiftModifier, "Ship on"},
        {Qt::Key_End, Qt::ShiftModifier, "Ship on Friday, then fixes."},
        {Qt::Key_Home, Qt::ShiftModifier, ""},
    };
    for (const auto& press : keys) {
        SCOPED_TRACE(press.selected);
        QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers);
        QApplication::sendEvent(text.get(), &event);
        EXPECT_TRUE(event.isAccepted());
        EXPECT_EQ(text->selectedText(), QLatin1String(press.selected));
    }

    // The last key above left the selection empty, so everything is selected again before copying.
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(text.get(), &all);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(text.get(), &copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ship on Friday, then fixes."));
}

// Laid out in a column, the text is as tall as its lines at the column's width, and taller when
// the column narrows.
TEST(SelectableTextTest, HeightFollowsTheWidth)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    // Without margins the text gets the column's full width, which the width check below relies
    // on.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new SelectableText(QString(), paragraph, Fonts::named(QStringLiteral("Charter-Roman"), 16), Palette::ink, 3,
                                    &column);
    layout->addWidget(text);
    // The stretch takes the spare height; otherwise the text could be given the whole 800 and its
    // height would say nothing about its lines.
    layout->addStretch(1);
    column.resize(600, 800);
    column.show();
    int previous = 0;
    // The widths must go from wide to narrow, because each height is expected to exceed the one
    // before.
    for (const int width : {600, 300, 160}) {
        SCOPED_TRACE(width);
        column.resize(width, 800);
        // Applies the new geometry at once instead of waiting for the event loop to do it.
        layout->activate();
        EXPECT_EQ(text->width(), width);
        EXPECT_EQ(text->height(), text->heightForWidth(width));
        EXPECT_GT(text->height(), previous);
        previous = text->height();
    }
}

} // namespace
} // namespace keldra
