/*
 * Tests the Markdown toolbar from its row of controls down to its painted pixels, and the History
 * value that feeds its undo and redo buttons. A History pairs two flags, which set whether the
 * buttons are enabled, with two closures that do the work. The toolbar tests fill one with
 * counters, while the history tests read one from a MacEditorCommandRouter whose target points at
 * a real QTextDocument. Those show that the flags are a snapshot and that the closures look at the
 * router again on each call.
 */
#include "documents/MacEditorCommandRouter.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QLayout>
#include <QMenu>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace keldra {
namespace {

using History = MacMarkdownToolbar::History;

// The toolbar's items in order, by object name; spacers as "spacer".
QStringList rowOf(const MacMarkdownToolbar& toolbar)
{
    // A layout item that holds no widget returns null from widget(), which is how spacers are told
    // apart.
    QStringList names;
    for (int index = 0; index < toolbar.layout()->count(); ++index) {
        QLayoutItem* item = toolbar.layout()->itemAt(index);
        names << (item->widget() ? item->widget()->objectName() : QStringLiteral("spacer"));
    }
    return names;
}

// The closures hold references to the counters, so both integers must outlive every toolbar given
// this history. They count whatever the flags say, so a count that stays at zero means the button
// did not pass the click on.
History staticHistory(bool canUndo, bool canRedo, int& undos, int& redos)
{
    return {canUndo, canRedo, [&undos] { ++undos; }, [&redos] { ++redos; }};
}

TEST(MacMarkdownToolbarTest, RowHoldsTheControlsInOrderWithOrWithoutHistory)
{
    int undos = 0;
    int redos = 0;
    const QStringList formats{"heading-menu", "toolbar-divider", "format-bold", "format-italic", "format-strikethrough",
        "format-code", "toolbar-divider", "format-bulletList", "format-numberedList", "format-blockquote",
        "toolbar-divider", "format-link", "toolbar-divider", "format-clearFormatting"};
    MacMarkdownToolbar standalone({}, false, staticHistory(true, false, undos, redos));
    EXPECT_EQ(rowOf(standalone), QStringList({"undo-edit", "redo-edit", "toolbar-divider"}) + formats + QStringList{"spacer"});
    EXPECT_EQ(standalone.layout()->contentsMargins(), QMargins(16, 4, 16, 4));

    // Without a history the undo and redo buttons go, together with the divider that follows them.
    // Embedded, the row also loses its margins and trailing spacer.
    MacMarkdownToolbar embedded({}, true, std::nullopt);
    EXPECT_EQ(rowOf(embedded), formats);
    EXPECT_EQ(embedded.layout()->contentsMargins(), QMargins());
}

TEST(MacMarkdownToolbarTest, ButtonsHandTheirFormatsToTheHost)
{
    std::vector<MarkdownFormat> sent;
    MacMarkdownToolbar toolbar([&](MarkdownFormat format) { sent.push_back(format); }, false, std::nullopt);
    for (const char* name : {"format-bold", "format-code", "format-blockquote", "format-link", "format-clearFormatting"})
        toolbar.findChild<QToolButton*>(name)->click();
    // Triggering the menu's actions directly avoids opening the menu, which would wait for input.
    // The headings are sent after the five clicked buttons, so they come last in the expected
    // list.
    auto* headings = toolbar.findChild<QToolButton*>(QStringLiteral("heading-menu"))->menu();
    ASSERT_EQ(headings->actions().size(), 3);
    QStringList titles;
    for (QAction* action : headings->actions()) {
        titles << action->text();
        action->trigger();
    }
    EXPECT_EQ(titles, QStringList({"Heading 1", "Heading 2", "Heading 3"}));
    EXPECT_EQ(sent, std::vector<MarkdownFormat>({MarkdownFormat::bold, MarkdownFormat::code, MarkdownFormat::blockquote,
                        MarkdownFormat::link, MarkdownFormat::clearFormatting, MarkdownFormat::heading1,
                        MarkdownFormat::heading2, MarkdownFormat::heading3}));
    EXPECT_EQ(toolbar.findChild<QToolButton*>(QStringLiteral("format-bold"))->toolTip(), "Bold (Ctrl+B)");
    EXPECT_EQ(toolbar.findChild<QToolButton*>(QStringLiteral("format-clearFormatting"))->toolTip(),
        "Clear Formatting (Ctrl+Shift+\\)");
}

TEST(MacMarkdownToolbarTest, OnlyFormatButtonsShowThePointingHand)
{
    // An empty History is still a history, so undo and redo are present and get checked as buttons
    // without the pointing hand.
    MacMarkdownToolbar toolbar({}, false, History{});
    for (QToolButton* button : toolbar.findChildren<QToolButton*>()) {
        const bool isFormat = button->objectName().startsWith(QStringLiteral("format-"));
        // Qt sets this attribute when a widget is given a cursor of its own. Testing it, rather
        // than the shape alone, tells a button's own cursor from one inherited from its parent.
        EXPECT_EQ(button->testAttribute(Qt::WA_SetCursor), isFormat) << button->objectName().toStdString();
        if (isFormat) {
            EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
        }
    }
}

TEST(MacMarkdownToolbarTest, UndoAndRedoFollowTheHistorySnapshot)
{
    int undos = 0;
    int redos = 0;
    MacMarkdownToolbar toolbar({}, false, staticHistory(true, false, undos, redos));
    auto* undo = toolbar.findChild<QToolButton*>(QStringLiteral("undo-edit"));
    auto* redo = toolbar.findChild<QToolButton*>(QStringLiteral("redo-edit"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->toolTip(), "Undo (Ctrl+Z)");
    EXPECT_EQ(redo->toolTip(), "Redo (Ctrl+Shift+Z)");
    undo->click();
    // click() does nothing on a disabled button, so the redo count stays at 0.
    redo->click();
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(redos, 0);
}

TEST(MacMarkdownToolbarHistoryTest, ReadsTheRoutersEditorAndChecksItAgainWhenCalled)
{
    QTextDocument document;
    // Inserting through a cursor records an undo step, whereas setPlainText() would clear the
    // history and leave nothing to undo.
    QTextCursor(&document).insertText(QStringLiteral("hello"));
    MacEditorCommandTarget target;
    target.textView = &document;
    auto router = std::make_shared<MacEditorCommandRouter>();
    router->setTarget(&target);

    router->setIsActive(false);
    History inactive = History::read(router);
    EXPECT_FALSE(inactive.canUndo);
    EXPECT_FALSE(inactive.canRedo);
    inactive.undo();
    EXPECT_EQ(document.toPlainText(), "hello");

    router->setIsActive(true);
    History active = History::read(router);
    EXPECT_TRUE(active.canUndo);
    EXPECT_FALSE(active.canRedo);
    active.undo();
    EXPECT_EQ(document.toPlainText(), "");
    // The flags in active were fixed when it was read, so its canRedo is still false after the
    // undo. A fresh read sees the change, and the old redo closure works all the same.
    EXPECT_TRUE(History::read(router).canRedo);
    active.redo();
    EXPECT_EQ(document.toPlainText(), "hello");

    // The router switched off after the snapshot: the old closures do nothing.
    router->setIsActive(false);
    // The document still has "hello" to undo, so the unchanged text shows that the inactive router
    // stopped the call.
    active.undo();
    EXPECT_EQ(document.toPlainText(), "hello");
}

TEST(MacMarkdownToolbarHistoryTest, AGoneEditorMakesUndoAndRedoDoNothing)
{
    auto router = std::make_shared<MacEditorCommandRouter>();
    router->setIsActive(true);
    // Declared outside the block so that its closures outlive the document and target they were
    // read from. At the block's end the target is destroyed first, then the document, while the
    // router stays active.
    History history;
    {
        QTextDocument document;
        QTextCursor(&document).insertText(QStringLiteral("x"));
        MacEditorCommandTarget target;
        target.textView = &document;
        router->setTarget(&target);
        history = History::read(router);
        EXPECT_TRUE(history.canUndo);
    }
    history.undo();
    history.redo();
    EXPECT_FALSE(History::read(router).canUndo);
    // A new router has had no target set, so there is nothing to undo.
    EXPECT_FALSE(History::read(std::make_shared<MacEditorCommandRouter>()).canUndo);
}

// The standalone toolbar's fill, under glyphs in the icon colour.

TEST(MacMarkdownToolbarScreenshot, LightAndDark)
{
    int undos = 0;
    int redos = 0;
    std::vector<QColor> fills;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        MacMarkdownToolbar toolbar({}, false, staticHistory(true, false, undos, redos));
        toolbar.resize(520, toolbar.sizeHint().height());
        const QString name = dark ? QStringLiteral("markdown-toolbar-dark") : QStringLiteral("markdown-toolbar-light");
        const QImage image = test::takeScreenshot(toolbar, name);

        ASSERT_EQ(image.size(), QSize(520, toolbar.sizeHint().height()));
        EXPECT_FALSE(test::isBlank(image));
        // Read while the override is in force, since the palette's colour depends on the
        // appearance.
        const QColor fill = Palette::panelBackground();
        // Samples the right margin, where no control is drawn: in an image 520 wide this is x =
        // 516, inside the last 16 pixels.
        EXPECT_EQ(test::hex(image.pixelColor(image.width() - 4, image.height() / 2)), test::hex(fill))
            << "dark " << dark;
        for (const char* name : {"undo-edit", "heading-menu", "format-bold", "format-link"}) {
            const auto* button = toolbar.findChild<QToolButton*>(QLatin1String(name));
            // The buttons sit directly in the toolbar's layout, so their geometry is already in
            // the image's coordinates. One pixel that differs from the fill is enough.
            EXPECT_GT(test::pixelsUnlike(image, button->geometry(), fill), 0) << name << " shows its glyph";
        }
        fills.push_back(fill);
    }
    Appearance::shared().setOverride(std::nullopt);
    EXPECT_NE(fills.front(), fills.back());
}

} // namespace
} // namespace keldra
