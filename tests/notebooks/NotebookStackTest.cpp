#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/views/NoticeBar.h"
#include "notebooks/views/NotebookCellRowView.h"
#include "notebooks/views/NotebookOutline.h"

#include "notebooks/ScreenshotPage.h"

#include "support/RecordingPasteboard.h"
#include "support/RunTask.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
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
    editor.setDraft("c1", "mine");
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
    editor.setDraft("gone", "text");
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

TEST(NoticeBarTest, ConflictAnswersComeBeforeABorderlessDismissAndTheMessageIsPlain)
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
    test::screenshotsLightAndDark(page, QStringLiteral("notebook-notice-outline"));
}

TEST(NotebookCellRowViewTest, ControlsSelectTheirCellBeforeSending)
{
    RecordingNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    test::RecordingPasteboard pasteboard;
    std::vector<NotebookCommand> commands;
    std::vector<QString> asked;
    editor.setSelectedId(QStringLiteral("other"));
    editor.setPendingDelete(true);
    NotebookCellRowView row(cellOf("c1", "sql"), editor, [&](const QString& text) { asked.push_back(text); },
                            [&](NotebookCommand command) { commands.push_back(command); }, pasteboard);

    const QList<QAction*> items = row.contextMenu()->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[2]->text(), "Move Up");
    items[2]->trigger();
    EXPECT_EQ(editor.selectedId(), "c1");
    EXPECT_FALSE(editor.pendingDelete());
    items[5]->trigger();
    EXPECT_EQ(items[5]->text(), "Delete Cell");

    editor.setSelectedId(QStringLiteral("other"));
    row.findChild<QToolButton*>("moveCellDown")->click();
    EXPECT_EQ(editor.selectedId(), "c1");
    row.findChild<QToolButton*>("deleteCell")->click();
    EXPECT_EQ(row.findChild<QToolButton*>("deleteCell")->toolTip(), "Delete this cell (D D)");

    // "Done editing" leaves without selecting; ask and copy send no command.
    editor.setSelectedId(QStringLiteral("other"));
    row.findChild<QToolButton*>("doneEditing")->click();
    EXPECT_EQ(editor.selectedId(), "other");
    row.findChild<QToolButton*>("askAboutCell")->click();
    row.findChild<QToolButton*>("copyCell")->click();
    EXPECT_EQ(commands, (std::vector<NotebookCommand>{NotebookCommand::moveUp, NotebookCommand::deleteCell,
                                                      NotebookCommand::moveDown, NotebookCommand::deleteCell,
                                                      NotebookCommand::leave}));
    EXPECT_EQ(asked, (std::vector<QString>{"print(1)"}));
    ASSERT_EQ(pasteboard.copies.size(), 1u);
    EXPECT_EQ(pasteboard.copies[0].plainText, "print(1)");
    EXPECT_TRUE(row.copied());
}

} // namespace
} // namespace keldra
