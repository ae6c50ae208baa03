// The notebook's chrome and the two views the document screen shows of it: the title buttons
// (outline switch, Run All behind the run gate) and the document menu's notebook entries.

#include "notebooks/NotebookChrome.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/views/NotebookMenuItems.h"
#include "notebooks/views/NotebookRunButton.h"
#include "notebooks/views/NotebookTitleButtons.h"

#include "SandcellViewFixture.h"
#include "support/RecordingPasteboard.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

namespace keldra {
namespace {

using namespace keldra::test;

// Separators become "---", so a comparison also fixes where they stand among the entries.
QStringList entryTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// Launches the service before each test body and keeps one chrome, to which the tests attach
// editors and widgets. The chrome is a member, so it outlives the buttons and editors that the
// tests create as locals.
class NotebookChromeTest : public SandcellViewFixture {
protected:
    NotebookChromeTest() { launch(); }

    // The editor's cell operations are answered at once with no ids, so nothing leaves the
    // process. Its run-everything callback writes into the fixture, so the editor must not outlive
    // it.
    std::unique_ptr<NotebookEditor> makeEditor()
    {
        return std::make_unique<NotebookEditor>(
            QStringLiteral("nb-1"),
            [](QString, std::vector<CellOpRequest>) -> QCoro::Task<QStringList> { co_return QStringList(); },
            [](const QString&) {}, [this](bool restart) { runs.push_back(restart); });
    }

    NotebookChrome chrome;
    // One entry for each Run All that got through, holding its restart flag: false for the title
    // button, true for the menu's restart entry.
    std::vector<bool> runs;
};

TEST_F(NotebookChromeTest, SettingAFieldToItsValueAnnouncesNothing)
{
    QSignalSpy runnable(&chrome, &NotebookChrome::hasRunnableCellsChanged);
    QSignalSpy markdown(&chrome, &NotebookChrome::markdownChanged);
    // A new chrome already holds false and an empty text, so these two calls change nothing and
    // must stay silent.
    chrome.setHasRunnableCells(false);
    chrome.setMarkdown(QString());
    EXPECT_EQ(runnable.count(), 0);
    EXPECT_EQ(markdown.count(), 0);
    chrome.setHasRunnableCells(true);
    chrome.setMarkdown("# Sales");
    chrome.setMarkdown("# Sales");
    EXPECT_EQ(runnable.count(), 1);
    EXPECT_EQ(markdown.count(), 1);
    // Without an export nothing happens; the editor is forgotten when it goes.
    chrome.exportNotebook();
    auto editor = makeEditor();
    chrome.setEditor(editor.get());
    // The chrome does not own the editor. It has to notice the destruction, or it would go on
    // handing out a dangling pointer.
    editor.reset();
    EXPECT_EQ(chrome.editor(), nullptr);
}

TEST_F(NotebookChromeTest, TheOutlineButtonTogglesTheEditorsOutline)
{
    NotebookTitleButtons buttons(chrome, &service);
    QToolButton& outline = buttons.outlineButton();
    // Without an editor the button does nothing.
    EXPECT_EQ(outline.toolTip(), "Show the outline");
    EXPECT_EQ(outline.accessibleName(), "Outline");
    outline.click();
    EXPECT_EQ(outline.toolTip(), "Show the outline");

    auto editor = makeEditor();
    chrome.setEditor(editor.get());
    QStringList tips;
    // The first press opens the outline, so the tip then offers to hide it; the second press
    // closes it again. The tip names what the next press would do.
    for (int press = 0; press < 2; ++press) {
        outline.click();
        tips << outline.toolTip();
    }
    EXPECT_EQ(tips, (QStringList{"Hide the outline", "Show the outline"}));
    EXPECT_FALSE(editor->showsOutline());
    // The editor's own changes show too.
    editor->setShowsOutline(true);
    EXPECT_EQ(outline.toolTip(), "Hide the outline");
}

TEST_F(NotebookChromeTest, RunAllNeedsRunnableCellsAndAnEditorAndFollowsTheGate)
{
    // The buttons exist before the chrome has cells or an editor, so the Run All button has to
    // appear and vanish by following the chrome's changes.
    NotebookTitleButtons buttons(chrome, &service);
    chrome.setHasRunnableCells(true);
    EXPECT_EQ(buttons.runAllButton(), nullptr);

    auto editor = makeEditor();
    chrome.setEditor(editor.get());
    NotebookRunButton* runAll = buttons.runAllButton();
    ASSERT_TRUE(runAll);
    EXPECT_EQ(runAll->accessibleName(), "Run All");
    // Without a notebook id the gate is open and its repair does nothing.
    EXPECT_EQ(runAll->gate().kind, NotebookRunGate::Kind::ready);
    runAll->click();
    EXPECT_EQ(runs, std::vector<bool>{false});

    // Python is not set up here: a press explains instead of running, and the repair sets it up.
    chrome.setNotebookId(QStringLiteral("nb-1"));
    EXPECT_EQ(runAll->gate().kind, NotebookRunGate::Kind::needsSetup);
    // The press is swallowed by the gate: runs still holds the one entry from before, and the
    // button shows its explanation instead.
    runAll->click();
    EXPECT_EQ(runs, std::vector<bool>{false});
    EXPECT_TRUE(runAll->explaining());
    runAll->gate().fix(service, "nb-1");
    // The repair goes on after fix returns, so its effect is waited for. The count must be exactly
    // one, so a repair that asked twice could fail here.
    ASSERT_TRUE(waitUntil([&] { return provisioner->ensureCalls == 1; }));
    // The button is asked for again on each poll, so the wait does not rest on runAll still being
    // the button shown.
    ASSERT_TRUE(waitUntil([&] { return buttons.runAllButton()->gate().kind != NotebookRunGate::Kind::needsSetup; }));

    chrome.setHasRunnableCells(false);
    EXPECT_EQ(buttons.runAllButton(), nullptr);
}

TEST_F(NotebookChromeTest, MenuEntriesFollowWhatTheNotebookHas)
{
    service.prepareWorkFolder("nb-1", "Sales");
    const QString folder = "Reveal Work Folder in Files";
    auto editor = makeEditor();
    struct Case {
        bool runnable;
        bool withEditor;
        QStringList entries;
    };
    // Restart and Run All needs both runnable cells and an editor, while Reset Python Environment
    // needs runnable cells alone. The other entries are there in all four combinations.
    const std::vector<Case> cases{
        {false, false, {"Copy as Markdown", "Export .ipynb\u2026", folder, "---"}},
        {false, true, {"Copy as Markdown", "Export .ipynb\u2026", folder, "---"}},
        {true, false, {"Copy as Markdown", "Export .ipynb\u2026", folder, "Reset Python Environment", "---"}},
        {true, true, {"Restart and Run All", "Copy as Markdown", "Export .ipynb\u2026", folder, "Reset Python Environment", "---"}},
    };
    for (const Case& item : cases) {
        chrome.setHasRunnableCells(item.runnable);
        // The same chrome serves every case, so the editor of the case before has to be taken away
        // explicitly.
        chrome.setEditor(item.withEditor ? editor.get() : nullptr);
        QMenu menu;
        // No entry is triggered in this test, so a null pasteboard will do.
        NotebookMenuItems::addTo(menu, chrome, "nb-1", nullptr, &service);
        EXPECT_EQ(entryTexts(menu), item.entries) << item.runnable << item.withEditor;
    }
}

TEST_F(NotebookChromeTest, MenuEntriesActThroughTheChrome)
{
    auto editor = makeEditor();
    chrome.setEditor(editor.get());
    chrome.setHasRunnableCells(true);
    int exports = 0;
    chrome.setExport([&] { ++exports; });
    RecordingPasteboard pasteboard;
    QMenu menu;
    NotebookMenuItems::addTo(menu, chrome, "nb-1", &pasteboard, &service);

    // The entries are found by object name, so their wording can change without touching this
    // test.
    menu.findChild<QAction*>("notebook-restart-run-all")->trigger();
    EXPECT_EQ(runs, std::vector<bool>{true});
    // The text at the moment of the copy, empty included.
    menu.findChild<QAction*>("notebook-copy-markdown")->trigger();
    // The menu was built before this text was set. The second copy still carries it, so the entry
    // must read the chrome when it is triggered and not when it is made.
    chrome.setMarkdown("# Sales\n\n```python\nprint(1)\n```\n");
    menu.findChild<QAction*>("notebook-copy-markdown")->trigger();
    ASSERT_EQ(pasteboard.copies.size(), 2u);
    EXPECT_EQ(pasteboard.copies[0], (PasteboardContents{QString(), std::nullopt}));
    EXPECT_EQ(pasteboard.copies[1].plainText, chrome.markdown());
    menu.findChild<QAction*>("notebook-export")->trigger();
    EXPECT_EQ(exports, 1);
}

TEST_F(NotebookChromeTest, Screenshots)
{
    // Without an editor and runnable cells the Run All button would be null, and the last check
    // needs it as a widget.
    auto editor = makeEditor();
    chrome.setEditor(editor.get());
    chrome.setHasRunnableCells(true);
    editor->setShowsOutline(true);
    QWidget page;
    // The page owns the buttons as their parent. It is declared after the editor and so is
    // destroyed first, taking the buttons along while the editor still lives.
    auto* buttons = new NotebookTitleButtons(chrome, &service, &page);
    screenshotColumn(page)->addWidget(buttons, 0, Qt::AlignLeft);
    page.resize(160, 80);
    page.show();
    const LightAndDark shots = screenshots(page, QStringLiteral("notebook-title-buttons"));
    EXPECT_TRUE(shownInLightAndDark(shots, page, &buttons->outlineButton()));
    EXPECT_TRUE(shownInLightAndDark(shots, page, buttons->runAllButton()));
}

} // namespace
} // namespace keldra
