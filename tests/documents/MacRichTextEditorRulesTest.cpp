// Formatting commands through the router and the typing rules, each one undo step.

#include "documents/MacEditorCommandRouter.h"
#include "documents/views/MacRichTextEditor.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Holds an editor of fixed size and sets its cursor in code, so no clicks are needed. The router
// goes in through the options because the editor takes them in its constructor; by default it is
// null. Tests that pass a router declare it before the fixture, so the editor is destroyed first.
struct RulesFixture {
    explicit RulesFixture(const QString& markdown, MacEditorCommandRouter* router = nullptr)
        : editor(markdown, [router] {
            MacRichTextEditor::Options options;
            options.commandRouter = router;
            return options;
        }())
    {
        editor.resize(600, 400);
    }

    void caretAtEnd()
    {
        QTextCursor cursor = editor.textCursor();
        cursor.movePosition(QTextCursor::End);
        editor.setTextCursor(cursor);
    }

    // The first setPosition moves caret and anchor together, the second only the caret, so equal
    // arguments give a plain caret. Positions count characters of the document, not of the
    // Markdown: in "**abc**" the range 0 to 3 covers the whole of abc.
    void select(int start, int end)
    {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }

    MacRichTextEditor editor;
};

TEST(MacRichTextEditorRulesTest, TypingRulesContinueEndAndStartBlocks)
{
    struct Case {
        const char* name;
        const char* markdown;
        const char* typed;
        const char* result;
    };
    // Return on an empty item or quote line ends that block type and adds no paragraph, so "body"
    // takes the place of the empty item. 9223372036854775807 is 2^63 - 1, the top of a signed
    // 64-bit integer, so the next item cannot count on and gets 1. Markers are written back in one
    // form: "* star" comes out with a dash.
    const std::vector<Case> cases{
        {"bullet continues", "- one", "\ntwo", "- one\n- two"},
        {"numbered counts on", "7. seven", "\neight", "7. seven\n8. eight"},
        {"task continues unchecked", "- [x] done", "\nnext", "- [x] done\n- [ ] next"},
        {"past the largest number starts again at 1", "9223372036854775807. big", "\nx",
            "9223372036854775807. big\n1. x"},
        {"empty item ends the list", "- one\n-  ", "\nbody", "- one\nbody"},
        {"heading is followed by body", "# Title", "\ntext", "# Title\ntext"},
        {"code goes on, also on an empty line", "```\nlet", "\n\nx", "```\nlet\n```\n\nx"},
        {"empty quote line ends the quote", "> said\n> ", "\nafter", "> said\nafter"},
        {"typed prefixes make blocks", "", "# Head", "# Head"},
        {"typed number", "", "12. twelve", "12. twelve"},
        {"typed bullet", "", "* star", "- star"},
        {"typed quote", "", "> q", "> q"},
        {"typed rule", "", "---\nafter", "---\nafter"},
        {"text typed right after a typed rule", "", "---after", "---\nafter"},
        {"no shortcut after other text", "text ", "# not", "text # not"},
    };
    for (const Case& c : cases) {
        RulesFixture fixture(QString::fromUtf8(c.markdown));
        fixture.caretAtEnd();
        const QStringList pieces = QString::fromUtf8(c.typed).split(u'\n');
        // "\ntwo" splits into an empty piece and "two": nothing is typed, then Return, then the
        // word.
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&fixture.editor, Qt::Key_Return);
            QTest::keyClicks(&fixture.editor, pieces[i]);
        }
        EXPECT_EQ(fixture.editor.markdownText().toStdString(), c.result) << c.name;
    }
}

TEST(MacRichTextEditorRulesTest, BackspaceAfterAMarkerKeepsTheText)
{
    RulesFixture fixture(QStringLiteral("- item"));
    // Position 2 lies just behind the item's marker, which takes up two characters of the
    // document.
    fixture.select(2, 2);
    QTest::keyClick(&fixture.editor, Qt::Key_Backspace);
    EXPECT_EQ(fixture.editor.markdownText(), QStringLiteral("item"));
    // The two marker characters in front of the caret are gone, so it moves from 2 to 0 and still
    // stands before the text.
    EXPECT_EQ(fixture.editor.textCursor().position(), 0);
    fixture.editor.document()->undo();
    EXPECT_EQ(fixture.editor.markdownText(), QStringLiteral("- item"));
}

TEST(MacRichTextEditorRulesTest, ARuleShortcutIsUndoneInOneStep)
{
    RulesFixture fixture(QStringLiteral("--"));
    fixture.caretAtEnd();
    QTest::keyClicks(&fixture.editor, QStringLiteral("-"));
    EXPECT_EQ(fixture.editor.markdownText(), QStringLiteral("---"));
    fixture.editor.document()->undo();
    // Undo takes back the conversion but leaves the three dashes as text. The Markdown already
    // read "---" while the rule was there, so the plain text is compared instead.
    EXPECT_EQ(fixture.editor.document()->toPlainText(), QStringLiteral("---"));
}

TEST(MacRichTextEditorRulesTest, CommandsThroughTheRouterFormatTheActiveEditor)
{
    struct Case {
        const char* name;
        const char* markdown;
        int start;
        int end;
        MarkdownFormat format;
        const char* result;
    };
    // Inline formats look at the whole selection: one run without the format sets it everywhere,
    // and it is removed where the selection has it throughout. Paragraph formats need just a caret
    // and replace the type already there.
    const std::vector<Case> cases{
        {"bold on partly bold makes all bold", "a **b** c", 0, 5, MarkdownFormat::bold, "**a b c**"},
        {"bold on all bold removes it", "**abc**", 0, 3, MarkdownFormat::bold, "abc"},
        {"heading toggles off", "## Two", 0, 0, MarkdownFormat::heading2, "Two"},
        {"bullet replaces a number", "3. item", 0, 0, MarkdownFormat::bulletList, "- item"},
        {"numbered starts at one", "text", 0, 0, MarkdownFormat::numberedList, "1. text"},
        {"quote", "said", 0, 0, MarkdownFormat::blockquote, "> said"},
        {"code on code restores the body", "`mono`", 0, 4, MarkdownFormat::code, "mono"},
        {"code on mixed makes it code", "a `b`", 0, 3, MarkdownFormat::code, "`a b`"},
        {"strike where one run has none sets it on all", "~~a~~b", 0, 2, MarkdownFormat::strikethrough, "~~ab~~"},
        {"clear formatting in a heading", "# Head", 1, 1, MarkdownFormat::clearFormatting, "Head"},
        {"clear formatting inside a body paragraph", "**a** *b* c", 0, 3, MarkdownFormat::clearFormatting, "a b c"},
    };
    for (const Case& c : cases) {
        MacEditorCommandRouter router(true);
        RulesFixture fixture(QString::fromUtf8(c.markdown), &router);
        fixture.select(c.start, c.end);
        router.apply(c.format);
        EXPECT_EQ(fixture.editor.markdownText().toStdString(), c.result) << c.name;
        // One undo must bring back the source exactly, so a command that touches several runs has
        // to group its edits.
        EXPECT_TRUE(router.undo());
        EXPECT_EQ(fixture.editor.markdownText().toStdString(), c.markdown) << c.name;
    }
}

// Struck text read from Markdown is drawn in the faint ink; the Strikethrough command changes no
// ink, neither striking nor unstriking.
TEST(MacRichTextEditorRulesTest, OnlyStruckTextReadFromMarkdownIsFaint)
{
    MacEditorCommandRouter router(true);
    RulesFixture fixture(QStringLiteral("~~old~~ new"), &router);
    // Reads the ink from the format ranges of the layout, not from the character formats stored in
    // the document. Those ranges count from the start of the block and exclude their end, hence
    // the subtraction and the strict comparison. A position outside them gives an invalid colour.
    const auto drawnInk = [&](int position) {
        QCoreApplication::processEvents();
        const QTextBlock block = fixture.editor.document()->findBlock(position);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (position - block.position() >= range.start && position - block.position() < range.start + range.length)
                return range.format.foreground().color();
        }
        return QColor();
    };
    const QColor faint = drawnInk(1);
    const QColor ink = drawnInk(5);
    EXPECT_NE(faint, ink);
    // The document reads "old new", so 3 to 7 takes the space as well; without it two struck runs
    // would remain.
    fixture.select(3, 7);
    router.apply(MarkdownFormat::strikethrough);
    EXPECT_EQ(fixture.editor.markdownText(), "~~old new~~") << "one run, whatever its inks";
    EXPECT_EQ(drawnInk(5), ink) << "striking leaves the ink";
    fixture.select(0, 4);
    router.apply(MarkdownFormat::strikethrough);
    EXPECT_EQ(fixture.editor.markdownText(), "old ~~new~~");
    EXPECT_EQ(drawnInk(1), faint) << "unstriking leaves the ink";
}

// Text typed right after a rule shares the rule's paragraph: clearing formats keeps it.
TEST(MacRichTextEditorRulesTest, ClearingFormatsKeepsTextTypedAfterARule)
{
    MacEditorCommandRouter router(true);
    RulesFixture fixture(QString(), &router);
    QTest::keyClicks(&fixture.editor, QStringLiteral("---after"));
    fixture.editor.selectAll();
    router.apply(MarkdownFormat::clearFormatting);
    EXPECT_EQ(fixture.editor.markdownText(), QStringLiteral("after"));
    EXPECT_TRUE(router.undo());
    EXPECT_EQ(fixture.editor.markdownText(), QStringLiteral("---\nafter"));
}

TEST(MacRichTextEditorRulesTest, TheRouterReachesOnlyTheLastActiveEditor)
{
    MacEditorCommandRouter router(true);
    RulesFixture first(QStringLiteral("one"), &router);
    RulesFixture second(QStringLiteral("two"), &router);
    // Both words are selected, so a command reaching the wrong editor would change its text.
    first.select(0, 3);
    second.select(0, 3);
    router.apply(MarkdownFormat::bold);
    EXPECT_EQ(first.editor.markdownText(), QStringLiteral("one"));
    EXPECT_EQ(second.editor.markdownText(), QStringLiteral("**two**"));
    // An inactive editor gets no commands and offers no undo, though its bold step is kept, as the
    // reactivation below shows.
    second.editor.setActive(false);
    router.apply(MarkdownFormat::italic);
    EXPECT_EQ(second.editor.markdownText(), QStringLiteral("**two**"));
    EXPECT_FALSE(router.canUndo());
    second.editor.setActive(true);
    EXPECT_TRUE(router.canUndo());
    {
        // The third editor becomes the target when it is built. Its end leaves the router with
        // none: the second is not taken up again, although it is still alive.
        RulesFixture third(QStringLiteral("three"), &router);
    }
    EXPECT_EQ(router.target(), nullptr);
    EXPECT_FALSE(router.undo());
}

} // namespace
} // namespace keldra
