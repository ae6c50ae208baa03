#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/views/NoticeBar.h"
#include "notebooks/views/NotebookCellRowView.h"
#include "notebooks/views/NotebookOutline.h"
#include "notebooks/views/NotebookStack.h"
#include "notebooks/views/NotebookOutputView.h"
#include "notebooks/views/RunGutter.h"
#include "charts/views/ResultGridSheet.h"
#include "ui/LazyColumn.h"
#include "ui/MarkdownText.h"
#include "ui/MotionPreference.h"

#include "notebooks/ScreenshotPage.h"

#include "support/RecordingPasteboard.h"
#include "support/RunTask.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <QPushButton>
#include <QRegion>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

NotebookCellRow cellOf(const char* id, const char* kind, std::optional<QString> language = std::nullopt)
{
    NotebookCellRow cell;
    cell.id = QString::fromUtf8(id);
    cell.kind = QString::fromUtf8(kind);
    cell.language = std::move(language);
    cell.source = QStringLiteral("print(1)");
    cell.revision = 4;
    return cell;
}

TEST(NotebookCellRowTest, KindLabelsAndEditorLanguages)
{
    NotebookCellRow csv = cellOf("d", "data");
    csv.attributes.values[QStringLiteral("format")] = QStringLiteral("csv");
    NotebookCellRow json = csv;
    json.attributes.values[QStringLiteral("format")] = QStringLiteral("json");
    const struct {
        NotebookCellRow cell;
        const char* label;
        const char* language;
    } cases[] = {
        {cellOf("a", "python"), "Code", "python"},
        {cellOf("b", "sql"), "Code", "sql"},
        {cellOf("c", "markdown"), "Text", "markdown"},
        {cellOf("e", "chart"), "Chart", "json"},
        {cellOf("f", "math"), "Math", "latex"},
        {csv, "Data", ""},
        {json, "Data", "json"},
        {cellOf("g", "data"), "Data", ""},
        {cellOf("h", "r", QStringLiteral("r")), "Code", "r"},
        {cellOf("i", "Python"), "Code", ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(kindLabel(each.cell), each.label) << each.cell.kind.toStdString();
        EXPECT_EQ(editorLanguage(each.cell), each.language) << each.cell.kind.toStdString();
    }
}

class RecordingNotebook {
public:
    NotebookEditor editor{"nb", [this](QString, std::vector<CellOpRequest> ops) { return record(std::move(ops)); },
                          {}, {}};
    std::vector<CellOpRequest> sent;

private:
    QCoro::Task<QStringList> record(std::vector<CellOpRequest> ops)
    {
        sent.insert(sent.end(), ops.begin(), ops.end());
        co_return QStringList{};
    }
};

TEST(NoticeBarTest, ConflictButtonsDiscardSaveAndDismiss)
{
    RecordingNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    const std::vector<NotebookCellRow> cells{cellOf("c1", "python")};

    NoticeBar plain({QStringLiteral("Saved elsewhere"), std::nullopt}, editor, cells);
    EXPECT_EQ(plain.findChild<QLabel*>("noticeMessage")->text(), "Saved elsewhere");
    EXPECT_EQ(plain.findChild<QPushButton*>("discardMyEdit"), nullptr);
    EXPECT_EQ(plain.findChild<QPushButton*>("saveMineOverIt"), nullptr);
    ASSERT_NE(plain.findChild<QPushButton*>("dismissNotice"), nullptr);

    const NotebookEditor::Notice conflict{QStringLiteral("This cell changed"), QStringLiteral("c1")};
    editor.setDraft("c1", "mine", 4);
    editor.setNotice(conflict);
    NoticeBar dismissing(conflict, editor, cells);
    dismissing.findChild<QPushButton*>("dismissNotice")->click();
    EXPECT_EQ(editor.notice(), std::nullopt);
    EXPECT_EQ(editor.draft("c1"), "mine");

    editor.setNotice(conflict);
    NoticeBar saving(conflict, editor, cells);
    saving.findChild<QPushButton*>("saveMineOverIt")->click();
    QApplication::processEvents();
    ASSERT_EQ(notebook.sent.size(), 1u);
    CellOpRequest update;
    update.op = "update";
    update.id = QStringLiteral("c1");
    update.revision = 4;
    update.source = QStringLiteral("mine");
    EXPECT_EQ(notebook.sent[0], update);
    EXPECT_EQ(editor.awaitedRevision("c1"), 5);

    NoticeBar discarding(conflict, editor, cells);
    discarding.findChild<QPushButton*>("discardMyEdit")->click();
    EXPECT_EQ(editor.notice(), std::nullopt);
    EXPECT_EQ(editor.draft("c1"), std::nullopt);
    EXPECT_EQ(editor.awaitedRevision("c1"), std::nullopt);

    // Without a draft or a row there is nothing to save.
    test::runTask(editor.saveMine("c1", cells));
    editor.setDraft("gone", "text", 1);
    test::runTask(editor.saveMine("gone", cells));
    EXPECT_EQ(notebook.sent.size(), 1u);
}

// The bar's buttons by their place in its row.
QStringList noticeButtonsInOrder(const NoticeBar& bar)
{
    QStringList names;
    for (int i = 0; i < bar.layout()->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(bar.layout()->itemAt(i)->widget()))
            names << button->objectName() + (button->isFlat() ? "(borderless)" : "");
    return names;
}

TEST(NoticeBarTest, BorderedConflictAnswersComeBeforeABorderlessDismissAndTheMessageIsPlain)
{
    RecordingNotebook notebook;
    const NoticeBar plain({QStringLiteral("R&D <b>moved</b>"), std::nullopt}, notebook.editor, {});
    EXPECT_EQ(noticeButtonsInOrder(plain), QStringList{"dismissNotice(borderless)"});
    const QLabel* message = plain.findChild<QLabel*>("noticeMessage");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), "R&D <b>moved</b>");

    const NoticeBar conflict({QStringLiteral("Changed"), QStringLiteral("c1")}, notebook.editor, {});
    EXPECT_EQ(noticeButtonsInOrder(conflict),
              (QStringList{"discardMyEdit", "saveMineOverIt", "dismissNotice(borderless)"}));
}

TEST(NotebookOutlineTest, ListsHeadingsByLevel)
{
    const NotebookOutline empty({}, {});
    EXPECT_EQ(empty.findChild<QLabel*>("outlineHeading")->text(), "OUTLINE");
    EXPECT_EQ(empty.findChild<QLabel*>("noHeadings")->text(), "No headings yet");

    std::vector<OutlineEntry> chosen;
    NotebookOutline outline({{"c1", "intro", 1, "Intro"}, {"c2", "data", 3, "Loading the data"}},
                            [&](const OutlineEntry& entry) { chosen.push_back(entry); });
    EXPECT_EQ(outline.findChild<QLabel*>("noHeadings"), nullptr);
    const QList<QAbstractButton*> entries = outline.findChildren<QAbstractButton*>("outlineEntry");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->font().bold());
    EXPECT_FALSE(entries[1]->font().bold());
    entries[1]->click();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].cellId, "c2");
    EXPECT_EQ(NotebookOutline::indent(3), 24);
    EXPECT_EQ(NotebookOutline::indent(1), 0);
    EXPECT_EQ(NotebookOutline::titleColour(3), Palette::secondaryLabel());
    EXPECT_EQ(NotebookOutline::titleColour(2), Palette::label());

    // A title is shown as written: an "&" in it makes no keyboard shortcut.
    const NotebookOutline ampersand({{"c3", "rd", 1, "R&D"}}, {});
    const auto* entry = ampersand.findChild<QAbstractButton*>("outlineEntry");
    EXPECT_TRUE(entry->shortcut().isEmpty());
    EXPECT_EQ(entry->accessibleName(), "R&D");
}

TEST(NotebookOutlineTest, Screenshots)
{
    RecordingNotebook notebook;
    QWidget page;
    QVBoxLayout* column = test::screenshotColumn(page);
    column->addWidget(new NoticeBar({QStringLiteral("Saved elsewhere"), std::nullopt}, notebook.editor, {}, &page));
    column->addWidget(new NoticeBar({QStringLiteral("This cell changed on another device while you were editing it."),
                                     QStringLiteral("c1")},
                                    notebook.editor, {}, &page));
    auto* outlines = new QHBoxLayout;
    outlines->addWidget(new NotebookOutline({{"c1", "intro", 1, "Introduction"},
                                             {"c2", "data", 2, "Loading the data"},
                                             {"c3", "clean", 3, "Cleaning every column of the survey & the census"},
                                             {"c4", "fit", 1, "Fitting"}},
                                            {}, &page));
    outlines->addWidget(new NotebookOutline({}, {}, &page));
    column->addLayout(outlines);
    page.resize(640, 300);
    page.show();
    const test::LightAndDark shots = test::screenshotsLightAndDark(page, QStringLiteral("notebook-notice-outline"));
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    const QList<QWidget*> parts = page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 4);
    for (const QWidget* part : parts)
        EXPECT_TRUE(test::shownInLightAndDark(shots, page, part));
    const QList<QAbstractButton*> entries = parts[2]->findChildren<QAbstractButton*>(QStringLiteral("outlineEntry"));
    ASSERT_EQ(entries.size(), 4);
    for (const QAbstractButton* entry : entries)
        EXPECT_TRUE(test::shownInLightAndDark(shots, page, entry)) << entry->accessibleName().toStdString();
}

NotebookCellRow markdownCell(const char* id, const char* source)
{
    NotebookCellRow cell = cellOf(id, "markdown");
    cell.source = QString::fromUtf8(source);
    return cell;
}

DocumentBlock proseBlock(const QString& id, const QString& source)
{
    return DocumentBlock{id, DocumentBlock::Prose{}, source};
}

DocumentBlock codeBlock(const QString& cellId, CodeCellBlock::RunState state = {CodeCellBlock::RunState::NeverRun{}})
{
    CodeCellBlock code;
    code.cellId = cellId;
    code.language = QStringLiteral("python");
    code.body = QStringLiteral("print(1)");
    code.state = std::move(state);
    return DocumentBlock{cellId, code, QStringLiteral("print(1)")};
}

NotebookActions recordingActions(std::vector<QString>& log)
{
    NotebookActions actions;
    actions.run = [&log](const QString& id) { log.push_back("run " + id); };
    actions.collapse = [&log](const QString& id, const std::optional<QString>& value) {
        log.push_back("collapse " + id + " " + value.value_or("none"));
    };
    return actions;
}

// A row as the stack builds it, with the commands it sends recorded.
struct RowFixture {
    RecordingNotebook notebook;
    test::RecordingPasteboard pasteboard;
    std::vector<NotebookCommand> commands;
    std::vector<QString> asked;
    std::vector<QString> actionLog;

    std::unique_ptr<NotebookCellRowView> make(NotebookCellRowView::Shown shown, bool withActions = true, bool withAsk = true)
    {
        std::function<void(const QString&)> ask;
        if (withAsk)
            ask = [this](const QString& text) { asked.push_back(text); };
        return std::make_unique<NotebookCellRowView>(
            std::move(shown), notebook.editor, ask, [this](NotebookCommand command) { commands.push_back(command); },
            withActions ? std::optional<NotebookActions>(recordingActions(actionLog)) : std::nullopt, pasteboard);
    }
};

QStringList menuTitles(QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

QAction* menuItem(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

TEST(NotebookCellRowViewTest, ControlsSelectTheirCellBeforeSending)
{
    RowFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    editor.setSelectedId(QStringLiteral("other"));
    editor.setPendingDelete(true);
    auto row = fixture.make({cellOf("c1", "sql"), {}, false, false, 0});

    QMenu* menu = row->contextMenu();
    EXPECT_EQ(menuTitles(menu), (QStringList{"Edit", "Insert Cell Above", "Insert Cell Below", "-", "Move Up",
                                             "Move Down", "-", "Collapse code", "-", "Delete Cell"}));
    menuItem(menu, "Move Up")->trigger();
    EXPECT_EQ(editor.selectedId(), "c1");
    EXPECT_FALSE(editor.pendingDelete());
    menuItem(menu, "Delete Cell")->trigger();
    menuItem(menu, "Collapse code")->trigger();

    editor.setSelectedId(QStringLiteral("other"));
    row->findChild<QToolButton*>("moveCellDown")->click();
    EXPECT_EQ(editor.selectedId(), "c1");
    row->findChild<QToolButton*>("deleteCell")->click();
    EXPECT_EQ(row->findChild<QToolButton*>("deleteCell")->toolTip(), "Delete this cell (D D)");
    EXPECT_EQ(row->findChild<QToolButton*>("moveCellUp")->toolTip(), "Move up (Ctrl+Up)");

    // "Done editing" leaves without selecting; ask and copy send no command.
    editor.setSelectedId(QStringLiteral("other"));
    row->findChild<QToolButton*>("doneEditing")->click();
    EXPECT_EQ(editor.selectedId(), "other");
    row->findChild<QToolButton*>("askAboutCell")->click();
    row->findChild<QToolButton*>("copyCell")->click();
    EXPECT_EQ(fixture.commands, (std::vector<NotebookCommand>{NotebookCommand::moveUp, NotebookCommand::deleteCell,
                                                              NotebookCommand::moveDown, NotebookCommand::deleteCell,
                                                              NotebookCommand::leave}));
    EXPECT_EQ(fixture.asked, (std::vector<QString>{"print(1)"}));
    EXPECT_EQ(fixture.actionLog, (std::vector<QString>{"collapse c1 both"}));
    ASSERT_EQ(fixture.pasteboard.copies.size(), 1u);
    EXPECT_EQ(fixture.pasteboard.copies[0].plainText, "print(1)");
    EXPECT_TRUE(row->copied());

    // Leaving the row forgets the copy.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row.get(), &leave);
    EXPECT_FALSE(row->copied());
    EXPECT_FALSE(row->toolbar()->isVisibleTo(row.get()));
}

TEST(NotebookCellRowViewTest, GutterContentAndBadgeFollowTheCell)
{
    RowFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    const auto foldControl = [](const NotebookCellRowView& row) -> QString {
        const auto* fold = row.findChild<QToolButton*>("foldSection");
        return fold ? fold->property("symbol").toString() : QString();
    };
    auto heading = fixture.make({markdownCell("h", "\n# Intro\ntext"), {proseBlock("h#0", "# Intro")}, false, false, 3});
    auto paragraph = fixture.make({markdownCell("p", "#Intro"), {}, false, false, 0});
    auto comment = fixture.make({cellOf("py", "python"), {codeBlock("py")}, false, false, 0});
    EXPECT_EQ(foldControl(*heading), "chevron.down");
    EXPECT_EQ(foldControl(*paragraph), "");
    EXPECT_EQ(foldControl(*comment), "");
    EXPECT_EQ(heading->findChild<QToolButton*>("foldSection")->toolTip(), "Fold this section");

    // The badge counts the cells folded away and unfolds them.
    editor.setFolded({QStringLiteral("h")});
    EXPECT_EQ(foldControl(*heading), "chevron.right");
    EXPECT_EQ(heading->findChild<QToolButton*>("foldSection")->accessibleName(), "Unfold section");
    QToolButton* badge = heading->findChild<QToolButton*>("foldedCells");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), "3 cells folded");
    badge->click();
    EXPECT_TRUE(editor.folded().empty());
    EXPECT_EQ(NotebookCellRowView::foldedText(1), "1 cell folded");
    EXPECT_EQ(paragraph->findChild<QToolButton*>("foldedCells"), nullptr);
    EXPECT_NE(heading->blockView("h#0"), nullptr);

    const struct {
        NotebookCellRow cell;
        const char* text;
    } empties[] = {{cellOf("s", "sql"), "Empty sql cell"}, {markdownCell("m", ""), "Empty text cell"}};
    for (const auto& each : empties) {
        auto row = fixture.make({each.cell, {}, false, false, 0});
        EXPECT_EQ(row->findChild<QLabel*>("emptyCell")->text(), each.text);
    }

    // A collapsed cell without code shows a button that brings it back; without actions it does nothing.
    NotebookCellRow collapsed = markdownCell("c", "# Hidden");
    collapsed.collapsed = QStringLiteral("both");
    auto hidden = fixture.make({collapsed, {proseBlock("c#0", "# Hidden")}, false, false, 0});
    QToolButton* show = hidden->findChild<QToolButton*>("showHiddenCell");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text(), "Text hidden");
    show->click();
    EXPECT_NE(menuItem(hidden->contextMenu(), "Show text"), nullptr);
    EXPECT_EQ(fixture.actionLog, (std::vector<QString>{"collapse c none"}));
    auto inert = fixture.make({collapsed, {}, false, false, 0}, false);
    inert->findChild<QToolButton*>("showHiddenCell")->click();
    EXPECT_EQ(fixture.actionLog.size(), 1u);

    auto selected = fixture.make({cellOf("x", "python"), {}, true, false, 0});
    EXPECT_EQ(selected->accessibleName(), "python cell, selected");
    selected->setMarks(false, false);
    EXPECT_EQ(selected->accessibleName(), "python cell");
}

TEST(NotebookCellRowViewTest, RunButtonOnlyForACellThatCanRunNow)
{
    using S = CodeCellBlock::RunState;
    const struct {
        S state;
        bool actions;
        bool runs;
    } cases[] = {{{S::NeverRun{}}, true, true},   {{S::Finished{"ok", 2}}, true, true}, {{S::Queued{}}, true, false},
                 {{S::Running{}}, true, false},   {{S::NotRunnable{}}, true, false}, {{S::NeverRun{}}, false, false}};
    for (const auto& each : cases) {
        RowFixture fixture;
        auto row = fixture.make({cellOf("c1", "python"), {codeBlock("c1", each.state)}, false, false, 0}, each.actions);
        EXPECT_EQ(row->canRun(), each.runs);
        auto* run = row->toolbar()->findChild<QToolButton*>("notebook-run-button");
        EXPECT_EQ(run && run->isVisibleTo(row->toolbar()), each.runs);
        if (each.runs) {
            run->click();
            EXPECT_EQ(fixture.actionLog, (std::vector<QString>{"run c1"}));
        }
    }
}

TEST(NotebookCellRowViewTest, TheToolbarRunButtonFollowsTheRunGate)
{
    RowFixture fixture;
    auto row = fixture.make({cellOf("c1", "python"), {codeBlock("c1")}, false, false, 0});
    NotebookActions closed = recordingActions(fixture.actionLog);
    closed.runGate = {NotebookRunGate::Kind::needsSetup, 1000, {}};
    row->setActions(closed);
    auto* run = row->toolbar()->findChild<QToolButton*>("notebook-run-button");
    ASSERT_TRUE(run);
    const QString closedTip = run->toolTip();
    row->setActions(recordingActions(fixture.actionLog));
    EXPECT_NE(run->toolTip(), closedTip);
    run->click();
    EXPECT_EQ(fixture.actionLog, (std::vector<QString>{"run c1"}));
}

TEST(NotebookCellRowViewTest, ClicksSelectAndEditAndAnEditedCellKeepsItsTextView)
{
    RowFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    auto row = fixture.make({cellOf("c1", "python"), {codeBlock("c1")}, false, false, 0}, true, false);
    EXPECT_EQ(row->findChild<QToolButton*>("askAboutCell"), nullptr);
    editor.setPendingDelete(true);
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(editor.selectedId(), "c1");
    EXPECT_FALSE(editor.pendingDelete());
    QTest::mouseDClick(row.get(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(editor.editingId(), "c1");

    // The edited cell writes its draft; a new snapshot keeps the same view, caret and undo history.
    row->setMarks(true, true);
    EXPECT_TRUE(row->toolbar()->isVisibleTo(row.get()));
    EXPECT_TRUE(row->findChild<QToolButton*>("doneEditing")->isVisibleTo(row->toolbar()));
    EXPECT_FALSE(row->findChild<QToolButton*>("editCell")->isVisibleTo(row->toolbar()));
    EXPECT_EQ(menuItem(row->contextMenu(), "Edit"), nullptr);
    QPlainTextEdit* text = row->textView();
    ASSERT_NE(text, nullptr);
    text->moveCursor(QTextCursor::End);
    text->insertPlainText(QStringLiteral("\nprint(2)"));
    EXPECT_EQ(editor.draft("c1"), "print(1)\nprint(2)");
    const int caret = text->textCursor().position();
    NotebookCellRow newer = cellOf("c1", "python");
    newer.revision = 5;
    row->setContent(newer, {codeBlock("c1")}, 0);
    EXPECT_EQ(row->textView(), text);
    EXPECT_EQ(text->textCursor().position(), caret);
    EXPECT_TRUE(text->document()->isUndoAvailable());

    // Clicks on an edited cell change nothing.
    editor.setSelectedId(QStringLiteral("other"));
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(editor.selectedId(), "other");
}

// The descendants of a type that has no meta-object of its own, which findChildren cannot tell apart.
template <class T>
std::vector<T*> descendantsOf(const QWidget& root)
{
    std::vector<T*> found;
    for (QWidget* each : root.findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(each))
            found.push_back(typed);
    return found;
}

TEST(NotebookCellRowViewTest, ACodeCellShowsItsRunGutterFoldItemsAndFadedOutputsWhileEdited)
{
    RowFixture fixture;
    DocumentBlock block = codeBlock("c1", {CodeCellBlock::RunState::Finished{"ok", 3}});
    CodeCellBlock& code = std::get<CodeCellBlock>(block.kind);
    NotebookOutputItem output;
    output.id = 1;
    output.kind.value = NotebookOutputItem::Kind::Stream{QStringLiteral("stdout"), QStringLiteral("1\n")};
    code.outputs = {output, output};
    auto row = fixture.make({cellOf("c1", "python"), {block}, false, false, 0});
    ASSERT_EQ(descendantsOf<RunGutter>(*row).size(), 1u);
    const RunGutter* gutter = descendantsOf<RunGutter>(*row).front();
    EXPECT_EQ(row->findChild<QToolButton*>("foldSection"), nullptr);
    const QStringList titles = menuTitles(row->contextMenu());
    EXPECT_TRUE(titles.contains("Collapse code"));
    EXPECT_TRUE(titles.contains("Collapse output"));

    // While edited the outputs stay below the text, and a newer block keeps the same gutter.
    EXPECT_EQ(row->findChild<QWidget*>("editedCellOutputs"), nullptr);
    row->setMarks(true, true);
    const QWidget* outputs = row->findChild<QWidget*>("editedCellOutputs");
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(descendantsOf<NotebookOutputView>(*outputs).size(), 2u);
    row->setContent(cellOf("c1", "python"), {block}, 0);
    EXPECT_EQ(descendantsOf<RunGutter>(*row), std::vector<RunGutter*>{const_cast<RunGutter*>(gutter)});
    EXPECT_EQ(descendantsOf<NotebookOutputView>(*row).size(), 2u);
}

// The middle of the last line the text lays out, in the text's coordinates.
QPoint lastLineOf(const MarkdownText& text)
{
    const QTextLayout& layout = *text.document()->lastBlock().layout();
    const QTextLine line = layout.lineAt(layout.lineCount() - 1);
    return QPoint(int(line.naturalTextWidth() / 2), int(layout.position().y() + line.y() + line.height() / 2));
}

// Text that wraps shows every line at the row's width, in either appearance, with the folded
// badge just under it: a long paragraph, and a formula too long to typeset, which shows as its
// source.
TEST(NotebookCellRowViewTest, AWrappedTextCellShowsEveryLine)
{
    const struct {
        QString source;
        QString toolTip;
    } cases[] = {
        {QStringList(60, QStringLiteral("A paragraph that wraps.")).join(u' '), QString()},
        {QStringLiteral("$$x") + QStringLiteral("+x").repeated(1100) + QStringLiteral("$$"),
         QStringLiteral("Too long to typeset: 2201 characters, at most 2000.")},
    };
    const struct AppearanceReset {
        ~AppearanceReset() { Appearance::shared().setOverride(std::nullopt); }
    } reset;
    RowFixture fixture;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const auto& c : cases) {
            NotebookCellRow cell = markdownCell("m", "");
            cell.source = c.source;
            auto row = fixture.make({cell, {proseBlock("m#0", c.source)}, false, false, 2});
            // Taller than it needs, as beside a taller gutter.
            row->resize(640, row->heightForWidth(640) + 200);
            row->show();
            QApplication::processEvents();
            const auto* text = row->findChild<MarkdownText*>();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->toPlainText(), c.source);
            const QPoint last = lastLineOf(*text);
            EXPECT_TRUE(text->visibleRegion().contains(last))
                << "dark " << dark << ": line at " << last.y() << " in a text " << text->height() << " high";
            EXPECT_EQ(text->toolTipAt(last), c.toolTip);
            // The folded badge sits just under the text, the room left below it.
            const QWidget* badge = row->findChild<QWidget*>(QStringLiteral("foldedBadge"));
            ASSERT_NE(badge, nullptr);
            const int gap = badge->mapTo(row.get(), QPoint()).y() - text->mapTo(row.get(), QPoint(0, text->height())).y();
            EXPECT_GE(gap, 0);
            EXPECT_LE(gap, 16);
        }
    }
}

// A notebook of five cells: two sections under headings, a paragraph and code.
std::vector<NotebookCellRow> stackCells()
{
    NotebookCellRow c2 = cellOf("c2", "python");
    NotebookCellRow c3 = markdownCell("c3", "Some prose under the introduction.");
    NotebookCellRow c5 = cellOf("c5", "sql");
    c5.source = QStringLiteral("select * from survey");
    return {markdownCell("c1", "# Introduction"), c2, c3, markdownCell("c4", "## Loading the data"), c5};
}

BlockDocument stackDocument(const std::vector<NotebookCellRow>& cells)
{
    BlockDocument document;
    for (const NotebookCellRow& cell : cells) {
        if (cell.kind == QLatin1String("markdown"))
            document.blocks.push_back(proseBlock(cell.id + "#0", cell.source));
        else
            document.blocks.push_back(codeBlock(cell.id));
    }
    return document;
}

struct StackFixture {
    RecordingNotebook notebook;
    test::RecordingPasteboard pasteboard;
    std::vector<NotebookCellRow> cells = stackCells();
    std::unique_ptr<NotebookStack> stack;

    explicit StackFixture(std::vector<NotebookCellRow> shown = stackCells()) : cells(std::move(shown))
    {
        stack = std::make_unique<NotebookStack>(stackDocument(cells), cells, notebook.editor, nullptr, std::nullopt,
                                                &pasteboard);
        stack->resize(800, 600);
        stack->show();
        QApplication::processEvents();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(stack.get(), key, modifiers); }
};

TEST(NotebookStackTest, LayoutRulesAndBlocksByCell)
{
    EXPECT_EQ(NotebookStack::outlineWidth(619), 150);
    EXPECT_EQ(NotebookStack::outlineWidth(620), 190);
    EXPECT_EQ(NotebookStack::columnPadding(619), QMargins(4, 24, 8, 12));
    EXPECT_EQ(NotebookStack::columnPadding(620), QMargins(8, 24, 16, 12));
    const struct {
        const char* id;
        const char* key;
    } keys[] = {{"c1", "c1"}, {"c1#0", "c1"}, {"c1#2#x", "c1"}, {"##c2#3", "c2"}, {"", ""}, {"#", ""}};
    for (const auto& each : keys)
        EXPECT_EQ(NotebookStack::cellKey(QString::fromUtf8(each.id)), each.key) << each.id;

    BlockDocument document;
    document.blocks = {proseBlock("a#0", "x"), codeBlock("b"), proseBlock("a#1", "y")};
    const auto byCell = NotebookStack::blocksByCell(document);
    ASSERT_EQ(byCell.size(), 2u);
    ASSERT_EQ(byCell.at("a").size(), 2u);
    EXPECT_EQ(byCell.at("a")[1].id, "a#1");
}

TEST(NotebookStackTest, KeysMoveTheSelectionAndTheDeleteChordNeedsTwoPresses)
{
    StackFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    fixture.key(Qt::Key_J);
    EXPECT_EQ(editor.selectedId(), "c1");
    fixture.key(Qt::Key_Down);
    fixture.key(Qt::Key_J);
    fixture.key(Qt::Key_K);
    EXPECT_EQ(editor.selectedId(), "c2");

    // D, J, D deletes nothing; Shift-D and Ctrl-D clear the chord.
    fixture.key(Qt::Key_D);
    EXPECT_TRUE(editor.pendingDelete());
    fixture.key(Qt::Key_J);
    fixture.key(Qt::Key_D);
    fixture.key(Qt::Key_D, Qt::ShiftModifier);
    EXPECT_FALSE(editor.pendingDelete());
    fixture.key(Qt::Key_D);
    fixture.key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(editor.pendingDelete());
    QApplication::processEvents();
    EXPECT_TRUE(fixture.notebook.sent.empty());
    fixture.key(Qt::Key_D);
    fixture.key(Qt::Key_X); // a key the map does not name keeps the chord
    fixture.key(Qt::Key_D);
    QApplication::processEvents();
    ASSERT_EQ(fixture.notebook.sent.size(), 1u);
    EXPECT_EQ(fixture.notebook.sent[0].op, "delete");
    EXPECT_EQ(fixture.notebook.sent[0].id, "c3");

    // Return edits; keys then belong to the text view, and Escape leaves and hands focus back.
    fixture.key(Qt::Key_Return);
    ASSERT_TRUE(editor.editingId());
    const auto edited = *editor.editingId();
    fixture.key(Qt::Key_J);
    EXPECT_EQ(editor.selectedId(), edited);
    EXPECT_TRUE(fixture.stack->escape());
    QApplication::processEvents();
    EXPECT_EQ(editor.editingId(), std::nullopt);
    EXPECT_TRUE(fixture.stack->hasFocus());
    EXPECT_FALSE(fixture.stack->escape());
}

TEST(NotebookStackTest, FoldedSectionsAndAnEmptyNotebook)
{
    StackFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    EXPECT_EQ(fixture.stack->column()->keys(), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
    editor.setFolded({QStringLiteral("c1")});
    EXPECT_EQ(fixture.stack->column()->keys(), (QStringList{"c1"}));
    EXPECT_EQ(fixture.stack->row("c1")->findChild<QToolButton*>("foldedCells")->text(), "4 cells folded");
    EXPECT_EQ(fixture.stack->findChild<QPushButton*>("addCell"), nullptr);
    // A deeper heading folds only its own section; keys walk what is shown.
    editor.setFolded({QStringLiteral("c4")});
    EXPECT_EQ(fixture.stack->column()->keys(), (QStringList{"c1", "c2", "c3", "c4"}));
    EXPECT_EQ(fixture.stack->row("c4")->findChild<QToolButton*>("foldedCells")->text(), "1 cell folded");
    editor.setSelectedId(QStringLiteral("c4"));
    fixture.key(Qt::Key_J);
    EXPECT_EQ(editor.selectedId(), "c4");

    StackFixture empty(std::vector<NotebookCellRow>{});
    EXPECT_TRUE(empty.stack->column()->keys().isEmpty());
    auto* add = empty.stack->findChild<QPushButton*>("addCell");
    ASSERT_NE(add, nullptr);
    add->click();
    QApplication::processEvents();
    ASSERT_EQ(empty.notebook.sent.size(), 1u);
    EXPECT_EQ(empty.notebook.sent[0].op, "insert");
    ASSERT_TRUE(empty.notebook.sent[0].afterId.has_value());
    EXPECT_FALSE(empty.notebook.sent[0].afterId->has_value());

    empty.notebook.editor.setNotice(NotebookEditor::Notice{QStringLiteral("Saved elsewhere"), std::nullopt});
    EXPECT_NE(empty.stack->findChild<NoticeBar*>(), nullptr);
    EXPECT_NE(empty.stack->findChild<QPushButton*>("addCell"), nullptr);
}

TEST(NotebookStackTest, NewSnapshotsUpdateRowsInPlace)
{
    StackFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    editor.setSelectedId(QStringLiteral("c2"));
    editor.setEditingId(QStringLiteral("c2"));
    NotebookCellRowView* row = fixture.stack->row("c2");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->textView(), nullptr);
    QPlainTextEdit* text = row->textView();
    text->moveCursor(QTextCursor::End);
    text->insertPlainText(QStringLiteral("  # mine"));

    std::vector<NotebookCellRow> newer = stackCells();
    newer[4].source = QStringLiteral("select 1");
    std::swap(newer[2], newer[3]);
    fixture.stack->setNotebook(stackDocument(newer), newer);
    EXPECT_EQ(fixture.stack->row("c2"), row);
    EXPECT_EQ(row->textView(), text);
    EXPECT_TRUE(text->document()->isUndoAvailable());
    EXPECT_EQ(fixture.stack->column()->keys(), (QStringList{"c1", "c2", "c4", "c3", "c5"}));
    EXPECT_EQ(fixture.stack->row("c5")->cell().source, "select 1");

    // A cell that went loses its row and its frame.
    newer.pop_back();
    fixture.stack->setNotebook(stackDocument(newer), newer);
    QApplication::processEvents();
    EXPECT_EQ(fixture.stack->row("c5"), nullptr);
    for (const auto& [cellId, frame] : fixture.stack->cellFrames().frames())
        EXPECT_NE(cellId, "c5");
}

TEST(NotebookStackTest, DoubleClicksEditTheRowUnderThePoint)
{
    StackFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    QApplication::processEvents();
    const auto frameOf = [&](const QString& id) {
        for (const auto& [cellId, frame] : fixture.stack->cellFrames().frames())
            if (cellId == id)
                return frame;
        return QRectF();
    };
    const QRectF third = frameOf("c3");
    ASSERT_FALSE(third.isEmpty());
    fixture.stack->doubleClicked(third.center());
    EXPECT_EQ(editor.selectedId(), "c3");
    EXPECT_EQ(editor.editingId(), "c3");

    // On the edited row, or below every row, nothing changes.
    editor.setSelectedId(QStringLiteral("c1"));
    fixture.stack->doubleClicked(frameOf("c3").center());
    fixture.stack->doubleClicked(QPointF(10, 5000));
    EXPECT_EQ(editor.selectedId(), "c1");
    EXPECT_EQ(editor.editingId(), "c3");
}

TEST(NotebookStackTest, RowsAreBuiltAsTheyComeIntoViewAndTheSelectionIsScrolledTo)
{
    std::vector<NotebookCellRow> many;
    for (int i = 0; i < 200; ++i) {
        NotebookCellRow cell = cellOf("", "python");
        cell.id = QStringLiteral("n%1").arg(i);
        many.push_back(cell);
    }
    StackFixture fixture(many);
    fixture.stack->resize(800, 300);
    QApplication::processEvents();
    EXPECT_NE(fixture.stack->row("n0"), nullptr);
    EXPECT_EQ(fixture.stack->row("n199"), nullptr);

    MotionPreference::shared().setOverride(true);
    fixture.notebook.editor.setSelectedId(QStringLiteral("n199"));
    MotionPreference::shared().setOverride(std::nullopt);
    ASSERT_NE(fixture.stack->row("n199"), nullptr);
    const QScrollBar* bar = fixture.stack->column()->verticalScrollBar();
    const QWidget* last = fixture.stack->row("n199");
    const int top = last->mapTo(fixture.stack->column()->widget(), QPoint(0, 0)).y();
    EXPECT_GT(bar->value(), 0);
    EXPECT_GE(top, bar->value());
    EXPECT_LE(top + last->height(), bar->value() + fixture.stack->column()->viewport()->height());
}

TEST(NotebookStackTest, OutlineJumpsSelectAndEndEvenWhenTheStackGoes)
{
    StackFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    editor.setShowsOutline(true);
    ASSERT_NE(fixture.stack->outline(), nullptr);
    editor.setPendingDelete(true);
    const OutlineEntry loading{"c4", "c4#0", 2, "Loading the data"};
    fixture.stack->jump(loading);
    EXPECT_TRUE(fixture.stack->jumping());
    EXPECT_EQ(editor.selectedId(), "c4");
    EXPECT_FALSE(editor.pendingDelete());
    QTRY_VERIFY(!fixture.stack->jumping());

    // An entry folded away still takes the selection.
    editor.setFolded({QStringLiteral("c1")});
    fixture.stack->jump(OutlineEntry{"c3", "c3#0", 1, "Hidden"});
    EXPECT_EQ(editor.selectedId(), "c3");

    // The pending step holds the stack weakly: one that goes first is left alone.
    fixture.stack.reset();
    QTest::qWait(NotebookStack::jumpPauseMs * 2);
    editor.setShowsOutline(false);
}

TEST(NotebookStackTest, TheOutlineDividerFollowsTheAppearance)
{
    StackFixture fixture;
    fixture.notebook.editor.setShowsOutline(true);
    const auto* divider = fixture.stack->findChild<QWidget*>(QStringLiteral("outlineDivider"));
    ASSERT_NE(divider, nullptr);
    for (const bool dark : {true, false}) {
        Appearance::shared().setOverride(dark);
        EXPECT_EQ(divider->palette().color(QPalette::Window), Palette::separator()) << dark;
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The widget at the point of the row's parent is the toolbar or one of its buttons: nothing covers it there.
bool toolbarOnTopAt(const QWidget& toolbar, QPoint inToolbar)
{
    const QWidget* shown = toolbar.parentWidget()->childAt(toolbar.mapToParent(inToolbar));
    return shown == &toolbar || toolbar.isAncestorOf(shown);
}

// The toolbar straddles its row's top edge, 14 points up: in full view above the first row, over
// the row above the others, and the row stays hovered while the pointer is on the part above it.
TEST(NotebookStackTest, TheCellToolbarStraddlesTheRowsTopEdge)
{
    StackFixture fixture;
    NotebookEditor& editor = fixture.notebook.editor;
    for (const char* id : {"c1", "c3"}) {
        SCOPED_TRACE(id);
        editor.setSelectedId(QString::fromLatin1(id));
        editor.setEditingId(QString::fromLatin1(id));
        QApplication::processEvents();
        NotebookCellRowView* row = fixture.stack->row(QString::fromLatin1(id));
        ASSERT_NE(row, nullptr);
        QWidget* toolbar = row->toolbar();
        ASSERT_TRUE(toolbar->isVisible());
        EXPECT_EQ(toolbar->geometry().top(), row->geometry().top() - 14);
        EXPECT_EQ(toolbar->geometry().right(), row->geometry().right());
        EXPECT_EQ(toolbar->visibleRegion(), QRegion(toolbar->rect()));
        EXPECT_TRUE(toolbarOnTopAt(*toolbar, QPoint(toolbar->width() / 2, 1)));
    }
    editor.setEditingId(std::nullopt);
    QApplication::processEvents();

    NotebookCellRowView* row = fixture.stack->row(QStringLiteral("c3"));
    QWidget* toolbar = row->toolbar();
    QTest::mouseMove(row, row->rect().center());
    ASSERT_TRUE(row->hovering());
    ASSERT_TRUE(toolbar->isVisible());
    QTest::mouseMove(toolbar, QPoint(toolbar->width() / 2, 2));
    EXPECT_TRUE(row->hovering());
    EXPECT_TRUE(toolbar->isVisible());
    QWidget* below = fixture.stack->row(QStringLiteral("c5"));
    QTest::mouseMove(below, below->rect().center());
    EXPECT_FALSE(row->hovering());
    EXPECT_FALSE(toolbar->isVisible());
}

// A menu item chosen over the row takes the pointer's leave; once the menu has gone, the toolbar
// follows where the pointer really is.
TEST(NotebookStackTest, TheCellToolbarGoesWithThePointerAfterAMenuChoice)
{
    StackFixture fixture;
    NotebookCellRowView* row = fixture.stack->row(QStringLiteral("c3"));
    ASSERT_NE(row, nullptr);
    QTest::mouseMove(row, row->rect().center());
    ASSERT_TRUE(row->hovering());
    QContextMenuEvent open(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QApplication::sendEvent(row, &open);
    QMenu* menu = row->contextMenu();
    ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); }));
    QAction* item = menuItem(menu, "Move Down");
    ASSERT_NE(item, nullptr);
    const QPoint onItem = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, onItem);
    QTest::mouseClick(menu, Qt::LeftButton, {}, onItem);
    ASSERT_TRUE(test::waitUntil([&] { return !menu->isVisible(); }));
    QTest::mouseMove(row, row->rect().center() + QPoint(4, 0));
    EXPECT_TRUE(test::waitUntil([&] { return row->hovering(); }));
    QWidget* below = fixture.stack->row(QStringLiteral("c5"));
    QTest::mouseMove(below, below->rect().center());
    EXPECT_TRUE(test::waitUntil([&] { return !row->hovering(); }));
    EXPECT_FALSE(row->toolbar()->isVisible());
}

TEST(NotebookStackTest, Screenshots)
{
    std::vector<NotebookCellRow> cells = stackCells();
    NotebookCellRow hidden = cellOf("c6", "python");
    hidden.source = QStringLiteral("survey.describe()");
    NotebookCellRow summary = markdownCell("c7", "## Summary");
    cells.push_back(summary);
    cells.push_back(hidden);
    StackFixture fixture(cells);
    NotebookEditor& editor = fixture.notebook.editor;
    editor.setShowsOutline(true);
    editor.setFolded({QStringLiteral("c7")});
    editor.setSelectedId(QStringLiteral("c3"));
    fixture.stack->resize(900, 560);
    QApplication::processEvents();
    editor.setEditingId(QStringLiteral("c5"));
    editor.setSelectedId(QStringLiteral("c2"));
    QApplication::processEvents();
    const test::LightAndDark shots = test::screenshotsLightAndDark(*fixture.stack, QStringLiteral("notebook-stack"));
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    EXPECT_TRUE(test::shownInLightAndDark(shots, *fixture.stack, fixture.stack->outline()));
    EXPECT_TRUE(test::shownInLightAndDark(shots, *fixture.stack,
                                          fixture.stack->findChild<QWidget*>(QStringLiteral("notebookCells"))));
}

} // namespace
} // namespace keldra
