/*
 * Runs MacMarkdownEditorTarget against real QPlainTextEdit widgets and judges it by the text that
 * results. A table of cases sets a selection, applies a format, types through simulated keys and
 * compares the whole text, so a misplaced caret shows up as misplaced characters. Separate tests
 * cover focus after a toolbar click and an editor that is read-only. The target works on the
 * editor it is given, so each test builds the editor first.
 */
#include "documents/views/MacMarkdownEditorTarget.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

struct FormatCase {
    const char* name;
    MarkdownFormat format;
    const char* before;
    // Character positions in before; equal values mean a bare caret. In "say hi now", 4 and 6
    // select "hi", and typing "yo" replaces it inside the markers, which only works if the word is
    // still selected after the format.
    int selectionStart;
    int selectionEnd;
    // Empty means no keys are sent, which also turns on the undo check at the end of the loop.
    const char* typed;
    const char* after;
};

// What the user sees after a toolbar format and a few typed characters.
TEST(MacMarkdownEditorTargetTest, FormatsLeaveTheCaretWhereTypingBelongs)
{
    const FormatCase cases[] = {
        {"bold without a selection", MarkdownFormat::bold, "Hi ", 3, 3, "x", "Hi **x**"},
        {"bold over a word", MarkdownFormat::bold, "say hi now", 4, 6, "yo", "say **yo** now"},
        {"code without a selection", MarkdownFormat::code, "", 0, 0, "a", "`a`"},
        {"strikethrough over a word", MarkdownFormat::strikethrough, "old", 0, 3, "", "~~old~~"},
        {"link over a word", MarkdownFormat::link, "docs", 0, 4, "u", "[docs](u)"},
        {"heading on the caret's line", MarkdownFormat::heading2, "Title", 2, 2, "", "## Title"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPlainTextEdit editor;
        editor.setPlainText(QString::fromUtf8(c.before));
        QTextCursor cursor = editor.textCursor();
        // The first call drops the anchor and the second moves only the caret, so the range
        // between them is selected. textCursor() returns a copy, so the editor sees nothing of
        // this until setTextCursor().
        cursor.setPosition(c.selectionStart);
        cursor.setPosition(c.selectionEnd, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        MacMarkdownEditorTarget target(editor);

        target.apply(c.format);
        if (*c.typed)
            QTest::keyClicks(&editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.after));
        editor.undo();
        // Typed characters add their own edits to the history, so one undo can be expected to
        // restore the start text only where nothing was typed.
        if (*c.typed == 0) {
            EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.before)) << "one undo takes the format back";
        }
    }
}

TEST(MacMarkdownEditorTargetTest, AToolbarClickGivesTheFocusBackToTheEditor)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Bold"), &window);
    auto* editor = new QPlainTextEdit(&window);
    layout->addWidget(button);
    layout->addWidget(editor);
    window.show();
    window.activateWindow();
    // Keyboard focus reaches a child only once its window is active, so the focus checks below
    // mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    MacMarkdownEditorTarget target(*editor);

    target.apply(MarkdownFormat::bold);
    EXPECT_TRUE(editor->hasFocus());
    // Keys go to whichever widget holds the focus, not straight to the editor, so they would miss
    // the text if the button had kept it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("on"));
    EXPECT_EQ(editor->toPlainText(), "**on**");
}

TEST(MacMarkdownEditorTargetTest, AReadOnlyEditorIsLeftAlone)
{
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("fixed"));
    editor.setReadOnly(true);
    MacMarkdownEditorTarget target(editor);
    target.apply(MarkdownFormat::bold);
    EXPECT_EQ(editor.toPlainText(), "fixed");
}

} // namespace
} // namespace keldra
