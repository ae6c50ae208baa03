// The Markdown rich-text editor: publishing, text from outside, paste, undo, shortcuts and rules.

#include "documents/MacEditorCommandRouter.h"
#include "documents/RichTextFormats.h"
#include "documents/RichTextMarkdown.h"
#include "documents/views/MacRichTextEditor.h"
#include "support/OpenedLinks.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <functional>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup and uses it to print a QString in a failed
// check. It stands outside keldra because the lookup searches the namespace of QString, which is
// the global one.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace keldra {
namespace {

struct Published {
    QStringList texts;
};

// The lambda holds a reference to published, so the tests declare that object before the editor,
// which then dies first. The connection is made after construction, so the list holds just the
// texts sent from then on.
std::unique_ptr<MacRichTextEditor> makeEditor(const QString& markdown, Published& published, bool editable = true)
{
    MacRichTextEditor::Options options;
    options.isEditable = editable;
    auto editor = std::make_unique<MacRichTextEditor>(markdown, options);
    editor->resize(600, 400);
    QObject::connect(editor.get(), &MacRichTextEditor::markdownChanged,
        [&published](const QString& text) { published.texts.append(text); });
    return editor;
}

void placeCaret(MacRichTextEditor& editor, int position)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(position);
    editor.setTextCursor(cursor);
}

void type(MacRichTextEditor& editor, const QString& text)
{
    QTest::keyClicks(&editor, text);
}

void key(MacRichTextEditor& editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&editor, key, modifiers);
}

TEST(MacRichTextEditorTest, TypingPublishesOnceAndOwnTextIsNotAppliedAgain)
{
    Published published;
    auto editor = makeEditor(QStringLiteral("# Title\nbody"), published);
    placeCaret(*editor, editor->document()->characterCount() - 1);
    type(*editor, QStringLiteral("!"));
    EXPECT_EQ(published.texts, QStringList{QStringLiteral("# Title\nbody!")});
    // QTextDocument raises its revision with each change. An equal number shows that
    // setMarkdownText left the document alone when handed the text the editor had just published.
    const int revision = editor->document()->revision();
    editor->setMarkdownText(QStringLiteral("# Title\nbody!"));
    EXPECT_EQ(editor->document()->revision(), revision);
    EXPECT_EQ(published.texts.size(), 1);
}

TEST(MacRichTextEditorTest, OutsideTextReplacesOnlyWhatChangedAndIsOneUndoStep)
{
    Published published;
    auto editor = makeEditor(QStringLiteral("first\nsecond\nthird"), published);
    // The caret stands in the first paragraph, ahead of the change in the third, so it must not
    // move. Replacing the whole document would lose this place.
    placeCaret(*editor, 2);
    editor->setMarkdownText(QStringLiteral("first\nsecond\nthird, changed"));
    EXPECT_EQ(editor->textCursor().position(), 2);
    // Text set from outside is not sent back to the caller, who already has it. Undoing it is
    // different: the document then differs from what was handed in, so the undo below is
    // published.
    EXPECT_TRUE(published.texts.isEmpty());
    editor->document()->undo();
    EXPECT_EQ(editor->markdownText(), QStringLiteral("first\nsecond\nthird"));
    EXPECT_EQ(published.texts, QStringList{QStringLiteral("first\nsecond\nthird")});
}

// Each change converts only its paragraphs again: after every kind of edit the published text is
// what converting the whole document gives.
TEST(MacRichTextEditorTest, PublishedTextFollowsEveryEditAsAWholeConversionWould)
{
    Published published;
    auto editor = makeEditor(QStringLiteral("# Title\nfirst **bold**\n- item\nlast"), published);
    // A block's length includes its separator, hence the minus one: "last" has length 5 and ends 4
    // behind the block's start.
    const auto atEndOf = [&](int block) {
        placeCaret(*editor, editor->document()->findBlockByNumber(block).position()
                + editor->document()->findBlockByNumber(block).length() - 1);
    };
    // The edits run in order on one document and build on each other. Four paragraphs become five
    // with "inserted", which is then block 2 and is joined to block 1 by Backspace at its start.
    // "tail" is typed where the two Returns left the caret. Moving an entry changes the block
    // numbers that later ones rely on.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typing in a paragraph", [&] { atEndOf(1); type(*editor, QStringLiteral(" more")); }},
        {"a new paragraph", [&] { atEndOf(1); key(*editor, Qt::Key_Return); type(*editor, QStringLiteral("inserted")); }},
        {"a joined paragraph", [&] { placeCaret(*editor, editor->document()->findBlockByNumber(2).position()); key(*editor, Qt::Key_Backspace); }},
        {"empty paragraphs at the end", [&] { atEndOf(editor->document()->blockCount() - 1); key(*editor, Qt::Key_Return); key(*editor, Qt::Key_Return); }},
        {"text after them", [&] { type(*editor, QStringLiteral("tail")); }},
        {"a list item", [&] { atEndOf(3); key(*editor, Qt::Key_Return); type(*editor, QStringLiteral("second item")); }},
        {"a selection across paragraphs", [&] {
             QTextCursor cursor = editor->textCursor();
             cursor.setPosition(3);
             cursor.setPosition(editor->document()->findBlockByNumber(2).position() + 2, QTextCursor::KeepAnchor);
             editor->setTextCursor(cursor);
             key(*editor, Qt::Key_Delete);
         }},
        {"undo", [&] { editor->document()->undo(); }},
        {"everything deleted", [&] { editor->selectAll(); key(*editor, Qt::Key_Delete); }},
        {"typing into the empty document", [&] { type(*editor, QStringLiteral("again")); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        // The editor's own text is compared with a fresh conversion of the whole document, so a
        // paragraph left out of an update shows up right after the edit that caused it.
        EXPECT_EQ(editor->markdownText(), RichTextMarkdown::markdown(*editor->document())) << name;
    }
    // Equal texts could both be empty; this makes sure the last typing arrived.
    EXPECT_TRUE(editor->markdownText().endsWith(QStringLiteral("again")));
}

TEST(MacRichTextEditorTest, ReadOnlyEditorShowsGridsAndIgnoresShortcuts)
{
    Published published;
    auto editor = makeEditor(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"), published, false);
    // A new cursor starts at the beginning of the document, and the block after it must lie in a
    // real QTextTable, not in lines of pipes.
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::NextBlock);
    EXPECT_NE(cursor.currentTable(), nullptr);
    editor->selectAll();
    // Both inputs would change the selected text in an editable editor. Read-only stops the user's
    // keys but not setMarkdownText, which still replaces the content below.
    key(*editor, Qt::Key_B, Qt::ControlModifier);
    type(*editor, QStringLiteral("x"));
    EXPECT_TRUE(published.texts.isEmpty());
    editor->setMarkdownText(QStringLiteral("short"));
    EXPECT_EQ(editor->document()->toPlainText(), QStringLiteral("short"));
    EXPECT_LE(editor->textCursor().position(), 5);
}

// The colours met along a straight run of pixels strictly between two points.
QSet<QRgb> coloursBetween(const QImage& image, QPoint from, QPoint to)
{
    QSet<QRgb> colours;
    // The points must share a row or a column, with from to the left or above. Both ends are left
    // out: from 10 to 14 reads 11, 12 and 13.
    const bool across = from.y() == to.y();
    const int first = (across ? from.x() : from.y()) + 1;
    const int last = (across ? to.x() : to.y()) - 1;
    // Some callers start 12 pixels before a cell, which could fall outside the image, so the start
    // is raised to 0. The mask drops the alpha byte to match the six-digit colours in the tests.
    for (int i = std::max(first, 0); i <= last; ++i)
        colours.insert(image.pixel(across ? QPoint(i, from.y()) : QPoint(from.x(), i)) & RGB_MASK);
    return colours;
}

// A read-only grid draws every cell's edges in the rule colour on the header and body fills, in
// the appearance it was built in and in one it is switched to while shown.
TEST(MacRichTextEditorTest, GridLinesAndCellsWearTheShownAppearance)
{
    struct Case {
        const char* name;
        bool builtDark;
        bool shownDark;
    };
    const Case cases[] = {
        {"light", false, false},
        {"dark", true, true},
        {"light, then dark", false, true},
        {"dark, then light", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The appearance is set before the editor is built and again before it is drawn. In the
        // mixed cases the second call is a real switch, so colours kept from building would show
        // in the image.
        Appearance::shared().setOverride(c.builtDark);
        Published published;
        auto editor = makeEditor(QStringLiteral("| Area | Plan |\n|---|---|\n| a | 1 |\n| b | 2 |"), published, false);
        Appearance::shared().setOverride(c.shownDark);
        const QRgb rule = c.shownDark ? 0x342E2A : 0xE8DDD6;
        const QRgb header = c.shownDark ? 0x2F2A26 : 0xF5F0EC;
        const QRgb body = c.shownDark ? 0x1C1917 : 0xFFFFFF;

        QTextTable* table = nullptr;
        for (QTextFrame* frame : editor->document()->rootFrame()->childFrames())
            if (!table)
                table = qobject_cast<QTextTable*>(frame);
        ASSERT_NE(table, nullptr);
        // Block rectangles are relative to the viewport's content, while grab() draws the whole
        // widget, so they are shifted by the viewport's place in it.
        const QPoint offset = editor->viewport()->pos();
        const auto cell = [&](int row, int column) {
            const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
            return editor->document()->documentLayout()->blockBoundingRect(block).toRect().translated(offset);
        };
        const QImage image = editor->grab().toImage();
        const QRect head = cell(0, 0), first = cell(1, 0), next = cell(1, 1), below = cell(2, 0);

        // The run from one cell to the next crosses padding, the grid line and padding again.
        // Comparing whole sets also catches a stray third colour, such as one left from the other
        // appearance.
        EXPECT_EQ(coloursBetween(image, {first.right(), first.center().y()}, {next.left(), first.center().y()}),
                  (QSet<QRgb>{body, rule})) << "column line";
        EXPECT_EQ(coloursBetween(image, {first.center().x(), first.bottom()}, {first.center().x(), below.top()}),
                  (QSet<QRgb>{body, rule})) << "line between body rows";
        EXPECT_EQ(coloursBetween(image, {head.center().x(), head.bottom()}, {head.center().x(), first.top()}),
                  (QSet<QRgb>{header, rule, body})) << "line under the header";
        // The strip reaches 12 pixels out and may leave the table, so it just has to contain the
        // rule colour.
        EXPECT_TRUE(coloursBetween(image, {head.center().x(), head.top() - 12}, {head.center().x(), head.top()})
                        .contains(rule)) << "top edge";
        EXPECT_TRUE(coloursBetween(image, {first.left() - 12, first.center().y()}, {first.left(), first.center().y()})
                        .contains(rule)) << "left edge";
        EXPECT_TRUE(published.texts.isEmpty()) << "a change of colours is no change of the text";
    }
    // The shared appearance outlives the test, so later tests would inherit an override left in
    // place.
    Appearance::shared().setOverride(std::nullopt);
}

TEST(MacRichTextEditorTest, PastedRichTextArrivesInTheEditorsStyles)
{
    Published published;
    auto editor = makeEditor(QStringLiteral("- item "), published);
    placeCaret(*editor, editor->document()->characterCount() - 1);
    QMimeData inline_;
    // The image is dropped but the spaces around it stay, which is why the result has two before
    // "word".
    inline_.setHtml(QStringLiteral("<b>bold</b> <img src='file:///etc/passwd'> word"));
    // The clipboard's data handed over as paste hands it.
    struct Access : MacRichTextEditor {
        using MacRichTextEditor::insertFromMimeData;
    };
    static_cast<Access&>(*editor).insertFromMimeData(&inline_);
    EXPECT_EQ(published.texts.last(), QStringLiteral("- item **bold**  word"));
    EXPECT_FALSE(editor->document()->toPlainText().contains(QChar::ObjectReplacementCharacter));

    QMimeData blocks;
    blocks.setHtml(QStringLiteral("<h1 style='font-size:28px'>Head</h1><p>text</p>"));
    static_cast<Access&>(*editor).insertFromMimeData(&blocks);
    // The first pasted paragraph joins the item, whose type it takes.
    EXPECT_EQ(published.texts.last(), QStringLiteral("- item **bold**  word**Head**\ntext"));

    QMimeData plain;
    // The pair \r\n must count as one paragraph break; two would leave an empty line between
    // "texta" and "b".
    plain.setText(QStringLiteral("a\r\nb"));
    static_cast<Access&>(*editor).insertFromMimeData(&plain);
    EXPECT_EQ(published.texts.last(), QStringLiteral("- item **bold**  word**Head**\ntexta\nb"));
}

TEST(MacRichTextEditorTest, ShortcutsFormatAndUndoInOneStep)
{
    Published published;
    auto editor = makeEditor(QStringLiteral("word"), published);
    editor->selectAll();
    key(*editor, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(published.texts.last(), QStringLiteral("**word**"));
    key(*editor, Qt::Key_Backslash, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(published.texts.last(), QStringLiteral("word"));
    editor->document()->undo();
    EXPECT_EQ(published.texts.last(), QStringLiteral("**word**"));
    placeCaret(*editor, 4);
    key(*editor, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(published.texts.last(), QStringLiteral("**word**[link text](url)"));
    // The placeholder is left selected, so the next typing replaces it.
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("link text"));
}

// Links open on Ctrl+click only, and only web addresses.
TEST(MacRichTextEditorTest, LinksOpenOnControlClickOnlyForWebAddresses)
{
    test::OpenedLinks opened;
    // The recorder takes the place of the desktop for both schemes, so no browser starts. The file
    // scheme is registered too, because otherwise an opened file link would leave no entry and the
    // check would still pass.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    Published published;
    auto editor = makeEditor(QStringLiteral("[web](https://example.org/x)\n[disk](file:///etc/passwd)"), published);
    editor->show();
    // One step right of the block's start lies inside the link text. cursorRect() gives viewport
    // coordinates, which is why the clicks go to the viewport.
    const auto linkPoint = [&](int block) {
        QTextCursor cursor(editor->document()->findBlockByNumber(block));
        cursor.movePosition(QTextCursor::Right);
        return editor->cursorRect(cursor).center();
    };
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, linkPoint(0));
    EXPECT_TRUE(opened.urls.empty());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, linkPoint(0));
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, linkPoint(1));
    EXPECT_EQ(opened.urls, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/x"))});
    // Handlers are registered for the whole process while opened ends with this test, so they must
    // be taken out here.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST(MacRichTextEditorTest, ScreenshotsInLightAndDark)
{
    const QString markdown = QStringLiteral(
        "# Launch plan\nA short brief with **bold**, *italic*, `code` and a [link](https://example.org).\n\n"
        "## Steps\n- Draft the notes\n- [ ] Review with the team\n- [x] Book the room\n1. First\n2. Second\n"
        "> Quoted advice\n---\n| Owner | Due |\n|---|---|\n| Ana | Friday |");
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const bool editable : {true, false}) {
            Published published;
            // The page is declared before the editor, so the unique_ptr deletes the editor first,
            // which takes it off the page's child list. In the other order the page would delete
            // its child and the pointer would delete it again.
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette colours = page.palette();
            colours.setColor(QPalette::Window, Palette::pageBackground());
            page.setPalette(colours);
            page.resize(640, 720);
            auto editor = makeEditor(markdown, published, editable);
            editor->setParent(&page);
            editor->resize(640, 720);
            const QImage image = test::takeScreenshot(page,
                QStringLiteral("rich-text-editor-%1-%2")
                    .arg(editable ? QStringLiteral("editing") : QStringLiteral("reading"),
                        dark ? QStringLiteral("dark") : QStringLiteral("light")));
            EXPECT_FALSE(test::isBlank(image));
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
