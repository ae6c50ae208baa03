/*
 * Drives a code editor with key, input method and resize events and checks the text, caret,
 * bracket marks and size that result. A CodeTextHost plays the owner: it keeps the bound text and
 * builds the CodeTextView values, which make a CellTextView or update one. Typing reaches the host
 * at once through the binding, while a text changed by the host reaches the editor only with
 * updateView. The appearance and the highlighter are shared by the whole process, so a test that
 * overrides the appearance puts it back at its end.
 */
#include "notebooks/views/CellTextView.h"
#include "notebooks/views/CodeTextHighlighter.h"
#include "notebooks/views/CodeTextView.h"

#include "notebooks/ScreenshotPage.h"
#include "notebooks/TextEdit.h"
#include "ui/Appearance.h"
#include "ui/CodeTheme.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace keldra {
namespace {

// A host that keeps the bound text and the commands, as the cell row will.
struct CodeTextHost {
    QString text;
    // Counts the writes from the editor, so that a text coming from outside can be shown not to be
    // written back.
    int writes = 0;
    std::vector<NotebookCommand> commands;

    // Each call returns a new value tied to the same text, just as an owner would build a fresh
    // one for every update.
    CodeTextView value(const QString& language = QStringLiteral("python"), bool lineNumbers = true)
    {
        // Both callbacks hold a pointer to the host, so they may not be called once it is gone.
        return {Binding<QString>::to(text, [this] { ++writes; }), language, lineNumbers,
            [this](NotebookCommand command) { commands.push_back(command); }};
    }
};

// The text is set first, so the view is made with it and nothing has to be written. Callers
// declare the host before the view, which makes the view go first.
std::unique_ptr<CellTextView> madeView(CodeTextHost& host, const QString& text, int width = 300)
{
    host.text = text;
    // Made without a parent, the view belongs to the caller, and the unique_ptr takes it over.
    std::unique_ptr<CellTextView> view(host.value().makeView());
    view->resize(width, view->heightForWidth(width));
    // Shown, since a hidden view hears of its size only when it is shown.
    view->show();
    return view;
}

// Leaves the anchor at position and the caret at position + length. With the default length of 0
// the two coincide and nothing is selected.
void putCaret(CellTextView& view, int position, int length = 0)
{
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

TEST(CellTextViewTest, EmptyTextIsOneNumberedLineOfTheSmallestHeight)
{
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QString());
    EXPECT_NEAR(view->intrinsicHeight(), 32.8, 1e-9);
    const std::vector<CellTextView::LineNumber> numbers = view->lineNumbers();
    ASSERT_EQ(numbers.size(), 1U);
    EXPECT_EQ(numbers[0].number, 1);
    // Right-aligned 8 points before the text, which starts 36 points in and 8 down.
    EXPECT_NEAR(numbers[0].rect.right(), 28, 1e-9);
    EXPECT_EQ(view->textContainerOrigin(), QPointF(36, 8));
}

TEST(CellTextViewTest, NumbersEveryLogicalLineAtItsFirstRow)
{
    CodeTextHost host;
    // The closing line break opens a second, empty line, and that line is numbered too.
    const std::unique_ptr<CellTextView> ending = madeView(host, QStringLiteral("a\n"));
    std::vector<CellTextView::LineNumber> numbers = ending->lineNumbers();
    ASSERT_EQ(numbers.size(), 2U);
    EXPECT_EQ(numbers[1].number, 2);
    // Leaves less than a point of overlap between the two rectangles for rounding.
    EXPECT_GT(numbers[1].rect.top(), numbers[0].rect.bottom() - 1);

    // A long first line wraps over three rows at this width and keeps a single number, centred on
    // its first row; the next line's number sits beside the fourth row.
    const std::unique_ptr<CellTextView> wrapped = madeView(host, QString(), 160);
    const QFontMetricsF metrics(wrapped->document()->defaultFont());
    // Measured from the font, so the test holds for whichever one is installed. With 15 to a row,
    // for example, 15 * 3 - 2 = 43 characters fill two rows and put 13 in the third.
    const int perRow = static_cast<int>(wrapped->textContainerWidth() / metrics.horizontalAdvance(u'x'));
    wrapped->replaceText(QString(perRow * 3 - 2, u'x') + QStringLiteral("\nnext"));
    const QTextLayout* first = wrapped->document()->firstBlock().layout();
    // Stops here if the wrapping is not as planned, since lineAt(2) below needs a third row.
    ASSERT_EQ(first->lineCount(), 3);
    numbers = wrapped->lineNumbers();
    ASSERT_EQ(numbers.size(), 2U);
    const QTextLine row = first->lineAt(0);
    // Row positions count from the top of the text, so the inset of 8 is added to compare them
    // with the number's place in the view.
    EXPECT_NEAR(numbers[0].rect.center().y(), 8 + row.y() + row.height() / 2, 0.01);
    EXPECT_GT(numbers[1].rect.top(), 8 + first->lineAt(2).y());
    EXPECT_GT(wrapped->intrinsicHeight(), 4 * row.height());
}

TEST(CellTextViewTest, SizesFollowTheFrameAndTheProposal)
{
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("print(1)"), 44);
    // A width of 44 less 36 on the left and 4 on the right would leave only 4, so the lower limit
    // of 40 applies. At 200 there is room and the difference is used.
    EXPECT_EQ(view->textContainerWidth(), 40);
    EXPECT_EQ(view->viewport()->width(), 40);
    view->resize(200, 40);
    EXPECT_EQ(view->viewport()->width(), 200 - 36 - 4);

    const CodeTextView value = host.value();
    // No proposal, zero, a negative width and an infinite one give nothing to lay out against, so
    // no size is returned.
    for (const std::optional<qreal> proposal : {std::optional<qreal>(), std::optional<qreal>(0), std::optional<qreal>(-5),
             std::optional<qreal>(std::numeric_limits<qreal>::infinity())})
        EXPECT_FALSE(value.sizeThatFits(proposal, *view).has_value());
    // A proposal lays the text out at that width, as a frame of that width does.
    view->replaceText(QString(60, u'x'));
    // The view is still 200 wide here, so the height has to be worked out for the proposed width
    // and not read from the present layout.
    const std::optional<QSizeF> narrow = value.sizeThatFits(120, *view);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_EQ(narrow->width(), 120);
    view->resize(120, 40);
    EXPECT_NEAR(narrow->height(), view->intrinsicHeight(), 0.01);
    // At 600 the same 60 characters have 560 points instead of 80, need fewer rows and so less
    // height.
    EXPECT_GT(narrow->height(), value.sizeThatFits(600, *view)->height());

    CodeTextHost plain;
    plain.text = QStringLiteral("x");
    // Without line numbers their column goes as well, and the text starts 4 points in instead of
    // 36.
    const std::unique_ptr<CellTextView> bare(plain.value(QString(), false).makeView());
    EXPECT_EQ(bare->textContainerOrigin(), QPointF(4, 8));
    EXPECT_TRUE(bare->lineNumbers().empty());
}

TEST(CellTextViewTest, GrowsWithItsLinesInALayout)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    CodeTextHost host;
    host.text = QStringLiteral("x");
    // Made with a parent, so the page owns the view and a plain pointer is enough.
    CellTextView* view = host.value().makeView(&page);
    column->addWidget(view);
    column->addStretch();
    page.resize(300, 400);
    page.show();
    // Layouts are carried out through posted events, so the height is right only after these have
    // been handled.
    QCoreApplication::processEvents();
    const int oneLine = view->height();
    // The smallest height of 32.8, rounded up to whole pixels so that nothing is cut off.
    EXPECT_EQ(oneLine, 33);
    putCaret(*view, 1);
    // Three returns make four lines. The check below asks for more than two line heights of
    // growth, which leaves some slack for rounding.
    for (int line = 0; line < 3; ++line)
        QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->height(), static_cast<int>(std::ceil(view->intrinsicHeight())));
    EXPECT_GT(view->height(), oneLine + 2 * view->fontMetrics().height());
    // Nothing scrolled out of sight: the text fits the view, also while the last line is typed on.
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    QTest::keyClicks(view, QStringLiteral("y = 2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST(CellTextViewTest, MarksTheBracketBesideTheCaretAndItsPartner)
{
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("f(a[1]) + (b"));
    // The brackets sit at 1, 3, 5, 6 and 10. The one just behind the caret is looked at as well as
    // the one in front, and the bracket beside the caret comes first in the list: caret 7 gives 6
    // and then 1.
    const struct {
        int caret;
        int length;
        QList<TextRange> marks;
    } cases[] = {
        {2, 0, {{1, 1}, {6, 1}}},  // after "(": it and its partner
        {1, 0, {{1, 1}, {6, 1}}},  // before "(" with no bracket behind
        {7, 0, {{6, 1}, {1, 1}}},  // after ")"
        {4, 0, {{3, 1}, {5, 1}}},  // inside the square pair, after "["
        {0, 0, {}},
        {11, 0, {}},  // "(" with no partner
        {1, 3, {}},  // a selection marks nothing
    };
    for (const auto& each : cases) {
        putCaret(*view, each.caret, each.length);
        EXPECT_EQ(view->markedBrackets(), each.marks) << each.caret;
        // Each mark is drawn as one extra selection, and no others may be mixed in.
        EXPECT_EQ(view->extraSelections().size(), each.marks.size()) << each.caret;
    }
    // Marks follow typing, since an edit moves the caret.
    putCaret(*view, 12);
    QTest::keyClicks(view.get(), QStringLiteral(")"));
    // The new bracket stands at 12 and gives the one at 10, unmatched until now, its partner.
    EXPECT_EQ(view->markedBrackets(), (QList<TextRange>{{12, 1}, {10, 1}}));
}

TEST(CellTextViewTest, KeysSendCommandsOrEditTheText)
{
    // Return repeats the two spaces of indentation and adds four after the colon, six in all. Tab
    // inserts four spaces at the caret. Backtab takes away up to four from the start of the line,
    // here the two there are. Keys that send a command leave the text as it was.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<NotebookCommand> command;
        const char* text;  // the text afterwards, the caret marked by "|"
    } cases[] = {
        {Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, NotebookCommand::runAndNext, "  if x:|"},
        {Qt::Key_Return, Qt::ShiftModifier, NotebookCommand::runAndNext, "  if x:|"},
        {Qt::Key_Return, Qt::ControlModifier, NotebookCommand::run, "  if x:|"},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, NotebookCommand::run, "  if x:|"},
        {Qt::Key_Return, Qt::AltModifier, std::nullopt, "  if x:\n      |"},
        {Qt::Key_Return, Qt::NoModifier, std::nullopt, "  if x:\n      |"},
        {Qt::Key_Escape, Qt::NoModifier, NotebookCommand::leave, "  if x:|"},
        {Qt::Key_Escape, Qt::ShiftModifier | Qt::AltModifier, NotebookCommand::leave, "  if x:|"},
        {Qt::Key_Tab, Qt::NoModifier, std::nullopt, "  if x:    |"},
        {Qt::Key_Tab, Qt::MetaModifier, std::nullopt, "  if x:    |"},
        {Qt::Key_Backtab, Qt::ShiftModifier, std::nullopt, "if x:|"},
    };
    for (const auto& each : cases) {
        // A fresh host and view for each case, so commands and edits do not add up.
        CodeTextHost host;
        const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("  if x:"));
        putCaret(*view, 7);
        QTest::keyClick(view.get(), each.key, each.modifiers);
        QString shown = view->text();
        // Puts the marker into a copy, so one comparison covers both the text and the caret.
        shown.insert(view->textCursor().position(), u'|');
        EXPECT_EQ(shown, QString::fromUtf8(each.text)) << each.key << " " << each.modifiers;
        EXPECT_EQ(host.commands, each.command ? std::vector{*each.command} : std::vector<NotebookCommand>{}) << each.key;
        // Holds for every key, whether it edited the text or sent a command.
        EXPECT_EQ(host.text, view->text());
    }
}

TEST(CellTextViewTest, TakesItsKeysBeforeTheWindowsShortcuts)
{
    CellTextView view;
    // Qt sends this event before it tries shortcuts; a widget that accepts it gets the key as an
    // ordinary press. A new event starts out accepted, so it is first set to ignored, or every key
    // would seem to be taken.
    const auto taken = [&view](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent check(QEvent::ShortcutOverride, key, modifiers);
        check.ignore();
        QApplication::sendEvent(&view, &check);
        return check.isAccepted();
    };
    EXPECT_TRUE(taken(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_TRUE(taken(Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_TRUE(taken(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(taken(Qt::Key_Backtab, Qt::ShiftModifier));
    // Ctrl+Tab and Ctrl+S are not the editor's, so the window's shortcuts still get them.
    EXPECT_FALSE(taken(Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_FALSE(taken(Qt::Key_S, Qt::ControlModifier));

    // Without a handler the command keys are used up and change nothing.
    view.setPlainText(QStringLiteral("x"));
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier)})
        QTest::keyClick(&view, Qt::Key_Return, modifiers);
    // Used up here means that Return adds no line break even though nobody receives the command.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(view.text(), QStringLiteral("x"));
}

TEST(CellTextViewTest, KeysGoToAnInputMethodWhileItComposes)
{
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("a"));
    putCaret(*view, 1);
    // Starts a composition: "ka" is shown at the caret but is not yet part of the text.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(view.get(), &composing);
    QKeyEvent escape(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    escape.ignore();
    QApplication::sendEvent(view.get(), &escape);
    // While composing, Escape and Shift+Return have to stay with the input method, which may use
    // them to cancel or confirm. Taking them would leave or run the cell in the middle of a word.
    EXPECT_FALSE(escape.isAccepted());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(host.commands.empty());

    // A composition ends in one character: it pairs as a typed one would.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("("));
    QApplication::sendEvent(view.get(), &commit);
    // The commit ends the composition, so none of the provisional "ka" may remain.
    EXPECT_TRUE(view->document()->firstBlock().layout()->preeditAreaText().isEmpty());
    EXPECT_EQ(view->text().right(2), QStringLiteral("()"));
}

TEST(CellTextViewTest, TypedBracketsAndQuotesPairOrStepOver)
{
    // A closing bracket typed before the same one steps over it. An opening one wraps a selection
    // and leaves the caret before the closing bracket. A quote right after a letter stays single,
    // so "it's" can be typed, while after a space it gets its partner. Other characters are
    // inserted as they are.
    const struct {
        const char* text;
        int caret;
        int length;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"f()", 2, 0, ")", "f()|"},
        {"a[]", 2, 0, "]", "a[]|"},
        {"x = word", 4, 4, "(", "x = (word|)"},
        {"it", 2, 0, "'", "it'|"},
        {"x = ", 4, 0, "\"", "x = \"|\""},
        {"x", 1, 0, "+", "x+|"},
    };
    for (const auto& each : cases) {
        CodeTextHost host;
        const std::unique_ptr<CellTextView> view = madeView(host, QString::fromUtf8(each.text));
        putCaret(*view, each.caret, each.length);
        QTest::keyClicks(view.get(), QString::fromUtf8(each.typed));
        QString shown = view->text();
        shown.insert(view->textCursor().position(), u'|');
        EXPECT_EQ(shown, QString::fromUtf8(each.expected)) << each.text << " " << each.typed;
    }
}

TEST(CellTextViewTest, AnEditIsOneUndoStepAndARefusedOneChangesNothing)
{
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("f()"));
    putCaret(*view, 2);
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Return between two brackets adds both line breaks and the indentation in one go, so a single
    // undo has to take all of it back.
    EXPECT_EQ(view->text(), QStringLiteral("f(\n    \n)"));
    EXPECT_EQ(host.text, view->text());
    view->undo();
    EXPECT_EQ(view->text(), QStringLiteral("f()"));
    // Undo changes the text like any other edit, so the binding must follow it.
    EXPECT_EQ(host.text, QStringLiteral("f()"));

    view->setReadOnly(true);
    putCaret(*view, 1);
    // Would replace the first character and put the caret at 3. In a read-only view the whole edit
    // is refused, the caret's move included, so it stays at 1.
    view->apply(TextEdit{{0, 1}, QStringLiteral("g"), 3});
    EXPECT_EQ(view->text(), QStringLiteral("f()"));
    EXPECT_EQ(view->textCursor().position(), 1);
    // A caret move alone is still made.
    view->apply(TextEdit{{0, 0}, QString(), 3});
    EXPECT_EQ(view->textCursor().position(), 3);
}

TEST(CodeTextViewTest, TheBoundTextAndTheShownTextFollowEachOther)
{
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("a = 1"));
    // Making a view must not write its own starting text back to the owner.
    EXPECT_EQ(host.writes, 0);
    putCaret(*view, 5);
    QTest::keyClicks(view.get(), QStringLiteral("23"));
    EXPECT_EQ(host.text, QStringLiteral("a = 123"));
    // One write for each of the two characters typed.
    EXPECT_EQ(host.writes, 2);

    // The same text again keeps the caret and the history.
    host.value().updateView(*view);
    // 5 and the two typed characters. Setting the text again would have moved the caret and
    // dropped the undo steps.
    EXPECT_EQ(view->textCursor().position(), 7);
    ASSERT_TRUE(view->document()->isUndoAvailable());

    // An outside text replaces the shown one without writing back, and the old steps go: undoing
    // them over the new text would corrupt it.
    host.text = QStringLiteral("b");
    host.value().updateView(*view);
    EXPECT_EQ(view->text(), QStringLiteral("b"));
    EXPECT_EQ(host.writes, 2);
    // The caret was at 7, which no longer exists, so it goes to the end of the one-character text.
    EXPECT_EQ(view->textCursor().position(), 1);
    EXPECT_FALSE(view->document()->isUndoAvailable());
    view->undo();
    EXPECT_EQ(view->text(), QStringLiteral("b"));

    // Characters the document would change on the way out reach the binding as typed.
    host.text = QStringLiteral("x\u00a0=\u2028y");
    host.value().updateView(*view);
    putCaret(*view, 0);
    QTest::keyClicks(view.get(), QStringLiteral("z"));
    // QTextDocument::toPlainText turns the no-break space into a plain one and U+2028 into a line
    // break. Passed on like that, a single keystroke would silently alter the rest of the cell.
    EXPECT_EQ(host.text, QStringLiteral("zx\u00a0=\u2028y"));
}

TEST(CodeTextViewTest, LatestValueGetsTheCommandsButLanguageAndNumbersStay)
{
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("x"));
    std::vector<NotebookCommand> later;
    // Differs from the first value in all three respects, handler, language and numbers, to show
    // which of them an update takes over.
    CodeTextView next = host.value(QStringLiteral("sql"), false);
    next.onCommand = [&later](NotebookCommand command) { later.push_back(command); };
    next.updateView(*view);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // The old handler is replaced and not kept beside the new one, so a command is never sent
    // twice.
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(later, std::vector{NotebookCommand::leave});
    // These two are fixed when the view is made; changing them takes a new view.
    EXPECT_EQ(view->language(), QStringLiteral("python"));
    EXPECT_TRUE(view->showsLineNumbers());
}

TEST(CodeTextViewTest, TheAppearanceSetsTheCaretAndTheSharedThemeOnChangeOnly)
{
    // Sets light explicitly, so the result does not depend on the system's setting.
    Appearance::shared().setOverride(false);
    CodeTextHost host;
    const std::unique_ptr<CellTextView> view = madeView(host, QStringLiteral("def f(): pass"));
    CodeTextHighlighter& highlighter = CodeTextHighlighter::shared();
    EXPECT_EQ(highlighter.themeName(), QStringLiteral("github"));
    EXPECT_EQ(view->palette().color(QPalette::Text), QColor(Qt::black));
    // The highlighter is shared, so earlier tests may have raised its count. Only the difference
    // from here on says anything.
    const int changes = highlighter.themeChanges();
    host.value().updateView(*view);
    // An update under the same appearance must not set the theme again.
    EXPECT_EQ(highlighter.themeChanges(), changes);

    // No updateView follows: the view and the highlighter have to notice the change by themselves.
    Appearance::shared().setOverride(true);
    EXPECT_EQ(highlighter.themeName(), QStringLiteral("atom-one-dark"));
    EXPECT_EQ(highlighter.themeChanges(), changes + 1);
    EXPECT_EQ(view->palette().color(QPalette::Text), QColor(Qt::white));
    // The view's colours are the new theme's: "def" is a keyword.
    const QList<QTextLayout::FormatRange> formats = view->document()->firstBlock().layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.first().format.foreground().color(),
              CodeTheme::named(QStringLiteral("atom-one-dark"))->color(CodeTokenKind::keyword));
    Appearance::shared().setOverride(std::nullopt);
}

TEST(CodeTextViewTest, AMadeViewTakesTheFocusOnceWhenShown)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    // Gives the focus to another widget first, so the view must really take it and cannot just
    // have it by default.
    other->setFocus();
    CodeTextHost host;
    host.text = QStringLiteral("x");
    CellTextView* view = host.value().makeView(&window);
    EXPECT_TRUE(view->focusWhenShown());
    window.show();
    // The request is used up as soon as the view is shown, while the focus itself is looked at
    // after the events have run.
    EXPECT_FALSE(view->focusWhenShown());
    QCoreApplication::processEvents();
    // Asks the window for its focus child, which is known even when the window is not the active
    // one.
    EXPECT_EQ(window.focusWidget(), view);

    // Shown again later, it leaves the focus where it is.
    other->setFocus();
    view->hide();
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), other);
}

TEST(CodeTextViewTest, Screenshots)
{
    QWidget page;
    QVBoxLayout* column = test::screenshotColumn(page);
    CodeTextHost python;
    python.text = QStringLiteral("def total(rows):\n    # add them up\n    return sum(r[\"n\"] for r in rows)\n\nprint(total(data))");
    CellTextView* code = python.value().makeView(&page);
    column->addWidget(code);
    CodeTextHost markdown;
    markdown.text = QStringLiteral("# Results\nThe totals, by region.");
    column->addWidget(markdown.value(QStringLiteral("markdown"), false).makeView(&page));
    column->addStretch();
    page.resize(480, 260);
    page.show();
    QCoreApplication::processEvents();
    // The index is that of the inner opening bracket, and adding 1 puts the caret just behind it,
    // so that it and its partner are marked in the pictures.
    putCaret(*code, static_cast<int>(python.text.indexOf(QStringLiteral("(data"))) + 1);
    // Checked beforehand, since pictures without the marks would not show what they are meant to.
    ASSERT_EQ(code->markedBrackets().size(), 2);
    test::screenshotsLightAndDark(page, QStringLiteral("notebook-code-text"));
}

} // namespace
} // namespace keldra
