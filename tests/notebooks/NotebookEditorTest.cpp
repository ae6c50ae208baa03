/*
 * Tests the notebook editor at three depths. The rule tests call its static functions for keys,
 * neighbours, headings, folding and the outline. The next group runs a real editor against a
 * scripted callback that answers at once, so its operations, drafts, awaited revisions and notices
 * can be read right after a command. The last group sends operations over HTTP to a test backend
 * and reads the stored cells back, covering conflicts, journaled drafts, silent servers and
 * editors released mid-request. Throughout, a draft is saved against a revision and stays visible
 * until reconcile sees that save come back.
 */
#include "api/APIError.h"
#include "api/catalog/NotebookCellEndpoints.h"
#include "devserver/ShapeLog.h"
#include "notebooks/NotebookEditor.h"
#include "storage/DraftJournal.h"

#include "support/FaultServer.h"
#include "support/RestartedJournal.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace keldra {
namespace {

using namespace keldra::test;
using Cells = std::vector<NotebookCellRow>;

// Executable follows from the kind, true for python and sql, so markdown and chart cells made here
// are not runnable.
NotebookCellRow cell(const char* id, const char* kind = "python", const char* source = "x = 1", qint64 revision = 1)
{
    NotebookCellRow row;
    row.id = QString::fromUtf8(id);
    row.kind = QString::fromUtf8(kind);
    row.executable = row.kind == QLatin1String("python") || row.kind == QLatin1String("sql");
    row.source = QString::fromUtf8(source);
    row.revision = revision;
    return row;
}

QStringList idsOf(const Cells& cells)
{
    QStringList ids;
    for (const NotebookCellRow& each : cells)
        ids << each.id;
    return ids;
}

// An editor whose backend answers at once: with the ids it is told to, or with the failure it is told to.
class ScriptedNotebook {
public:
    // The callbacks reach the members below through this. Those are built after the editor, so
    // nothing may call a callback while the editor is still being constructed.
    NotebookEditor editor{"nb-1", [this](QString assetId, std::vector<CellOpRequest> ops) { return answer(assetId, ops); },
                          [this](const QString& id) { runs << id; }, [this](bool restart) { everything.push_back(restart); }};
    std::vector<CellOpRequest> sent;
    QStringList assetIds;
    QStringList runs;
    std::vector<bool> everything;
    QStringList written;
    std::exception_ptr failure;

private:
    // A coroutine that never suspends, so an editor command has its answer before perform returns
    // and a test can check the result on the next line.
    QCoro::Task<QStringList> answer(QString assetId, std::vector<CellOpRequest> ops)
    {
        // Recorded before the failure is thrown, so refused operations count as sent too.
        assetIds << assetId;
        sent.insert(sent.end(), ops.begin(), ops.end());
        if (failure)
            std::rethrow_exception(failure);
        co_return written;
    }
};

// The fields run: operation, cell id, revision, id of the cell to go after, kind, source,
// collapsed. An update fills the first three and the source.
CellOpRequest update(const char* id, qint64 revision, const char* source)
{
    return CellOpRequest{"update", QString::fromUtf8(id), revision, {}, {}, QString::fromUtf8(source), {}};
}

TEST(NotebookEditorRulesTest, KeysGiveTheirCommandsAndTheDeleteChord)
{
    using C = NotebookCommand;
    // Each row gives the key, Shift, Command and whether a delete is pending, then the command and
    // the pending state after it. A plain D arms the chord and a second one deletes; with Shift or
    // Command it does neither and disarms. Any other key disarms as well, even one without a
    // command such as X. The arrow keys select when plain and move the cell with Command.
    const struct {
        const char* key;
        bool shift;
        bool command;
        bool pending;
        std::optional<NotebookCommand> expected;
        bool pendingAfter;
    } cases[] = {
        {"up", false, true, false, C::moveUp, false},       {"up", true, true, true, C::moveUp, false},
        {"down", false, true, false, C::moveDown, false},   {"return", false, true, false, C::run, false},
        {"return", true, false, false, C::runAndNext, false}, {"return", true, true, false, C::runAndNext, false},
        {"return", false, false, true, C::edit, false},     {"up", false, false, false, C::selectPrevious, false},
        {"k", false, false, false, C::selectPrevious, false}, {"down", false, false, false, C::selectNext, false},
        {"j", false, false, true, C::selectNext, false},    {"a", false, false, false, C::insertAbove, false},
        {"b", false, false, false, C::insertBelow, false},  {"d", false, false, false, std::nullopt, true},
        {"d", false, false, true, C::deleteCell, false},    {"d", true, false, true, std::nullopt, false},
        {"d", false, true, false, std::nullopt, false},     {"up", true, false, false, std::nullopt, false},
        {"k", false, true, false, std::nullopt, false},     {"a", true, false, false, std::nullopt, false},
        {"x", false, false, true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const NotebookKeyCommand got = notebookCommandForKey(c.key, c.shift, c.command, c.pending);
        EXPECT_EQ(got, (NotebookKeyCommand{c.expected, c.pendingAfter}))
            << c.key << " shift " << c.shift << " command " << c.command << " pending " << c.pending;
    }
    // Arming the chord counts as handled although it yields no command, so a handler must not
    // judge by the command alone. X merely disarms and is not handled.
    EXPECT_TRUE(notebookCommandForKey("d", false, false, false).handled());
    EXPECT_FALSE(notebookCommandForKey("x", false, false, true).handled());
}

TEST(NotebookEditorRulesTest, NeighboursClampAndStartAtTheFirstCell)
{
    const Cells cells{cell("a"), cell("b"), cell("c")};
    // An offset past either end stops at the end, so five steps from a give c. With no cell, or
    // one that is gone, the answer is the first cell whatever the offset.
    const struct {
        std::optional<QString> id;
        int offset;
        std::optional<QString> expected;
    } cases[] = {
        {"b", 1, "c"}, {"c", 1, "c"}, {"a", -1, "a"}, {"b", -1, "a"}, {std::nullopt, -1, "a"}, {"gone", 1, "a"}, {"a", 5, "c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotebookEditor::neighbourCellId(c.id, c.offset, cells), c.expected) << c.id.value_or("none").toStdString();
    EXPECT_EQ(NotebookEditor::neighbourCellId("a", 1, {}), std::nullopt);
}

TEST(NotebookEditorRulesTest, HeadingLevelsOfLinesAndCells)
{
    // One to six hashes must start the line and be followed by a space. So "## " is a heading with
    // no text, while "###" alone, a tab after the hash or a leading space gives none.
    const struct {
        const char* line;
        std::optional<int> level;
    } lines[] = {
        {"# Intro", 1}, {"###### Six", 6}, {"## ", 2}, {"#Intro", std::nullopt}, {"###", std::nullopt},
        {"####### Seven", std::nullopt}, {"#\tTab", std::nullopt}, {" # Indented", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : lines)
        EXPECT_EQ(NotebookEditor::markdownHeadingLevel(QString::fromUtf8(c.line)), c.level) << c.line;

    // The first line that is not empty decides, and a line holding just spaces is not empty, so it
    // hides the heading below it. Python comments never count, as the kind is checked too.
    const struct {
        NotebookCellRow cell;
        std::optional<int> level;
    } cells[] = {
        {cell("m", "markdown", "\n\n## Data\ntext"), 2},
        {cell("m", "markdown", "\r\n### Crlf\r\n"), 3},
        {cell("m", "markdown", "   \n# After spaces"), std::nullopt},
        {cell("m", "markdown", "  # Indented"), std::nullopt},
        {cell("m", "markdown", "text\n# Later"), std::nullopt},
        {cell("m", "markdown", ""), std::nullopt},
        {cell("p", "python", "# comment"), std::nullopt},
    };
    for (const auto& c : cells)
        EXPECT_EQ(NotebookEditor::headingLevel(c.cell), c.level) << c.cell.source.toStdString();
}

TEST(NotebookEditorRulesTest, FoldingHidesSectionsAndCountsThem)
{
    // The layout is One with p1, Two (holding Three with p2) and Two again with p3, followed by a
    // second top section with p4. A section runs to the next heading of the same or a higher rank.
    const Cells cells{cell("h1", "markdown", "# One"),   cell("p1"),
                      cell("h2", "markdown", "## Two"),  cell("h3", "markdown", "### Three"),
                      cell("p2"),                        cell("h2b", "markdown", "## Two again"),
                      cell("p3"),                        cell("h1b", "markdown", "# One again"),
                      cell("p4")};
    const auto shown = [&](std::set<QString> folded) {
        std::vector<std::pair<QString, int>> got;
        for (const NotebookEditor::VisibleCell& each : NotebookEditor::visibleCells(cells, folded))
            got.emplace_back(each.cell.id, each.hiddenCount);
        return got;
    };
    using Shown = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(shown({}).size(), cells.size());
    // Two hides Three and p2, a count of 2, and ends at Two again because that heading has the
    // same level.
    EXPECT_EQ(shown({"h2"}), (Shown{{"h1", 0}, {"p1", 0}, {"h2", 2}, {"h2b", 0}, {"p3", 0}, {"h1b", 0}, {"p4", 0}}));
    // A folded heading inside a folded section is hidden and counted.
    EXPECT_EQ(shown({"h1", "h3"}), (Shown{{"h1", 6}, {"h1b", 0}, {"p4", 0}}));
    // Two folds side by side: Three ends at the higher heading Two again, so each hides the one
    // code cell beneath it.
    EXPECT_EQ(shown({"h3", "h2b"}),
              (Shown{{"h1", 0}, {"p1", 0}, {"h2", 0}, {"h3", 1}, {"h2b", 1}, {"h1b", 0}, {"p4", 0}}));
    // A fold that is not a heading does nothing.
    EXPECT_EQ(shown({"p1"}).size(), cells.size());
}

TEST(NotebookEditorRulesTest, OutlineListsHeadingsOfProsePartsWithTheirBlockAnchors)
{
    // The anchors count blocks, not headings. In m1 the prose is block 1 and the data fence block
    // 3, so the headings sit at 0, 2 and 4. In m2 the empty headings and the hash without a space
    // are blocks 0 to 2 and are left out, which puts Deep at 3.
    const Cells cells{
        cell("m1", "markdown", "# Intro\n\nSome text.\n\n## Data  \t\n\n```data {#t}\na,b\n1,2\n```\n\n### Plot"),
        cell("p", "python", "# not a heading"),
        cell("m2", "markdown", "#\n\n#NoSpace\n\n##   \n\n###### Deep ##"),
    };
    const std::vector<OutlineEntry> entries = NotebookEditor::outlineEntries(cells);
    // Trailing blanks are trimmed from Data, but the closing hashes of "Deep ##" stay in the text.
    EXPECT_EQ(entries, (std::vector<OutlineEntry>{{"m1", "m1#0", 1, "Intro"},
                                                  {"m1", "m1#2", 2, "Data"},
                                                  {"m1", "m1#4", 3, "Plot"},
                                                  {"m2", "m2#3", 6, "Deep ##"}}));
}

TEST(NotebookEditorTest, SelectionMovesWalkTheVisibleCellsAndDisarmTheChord)
{
    ScriptedNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    const Cells cells{cell("a"), cell("b"), cell("c")};
    // Stands for a folded view in which b is hidden. Selection walks this list, while the full one
    // is passed along beside it.
    const Cells visible{cell("a"), cell("c")};

    // Without cells there is nothing to select, and the selection stays empty.
    editor.perform(NotebookCommand::selectPrevious, {});
    EXPECT_EQ(editor.selectedId(), std::nullopt);
    editor.perform(NotebookCommand::selectPrevious, cells);
    EXPECT_EQ(editor.selectedId(), "a");
    editor.setPendingDelete(true);
    // From a the next visible cell is c. Walking the full list would have stopped at the hidden b.
    // Performing the command also clears the pending delete set just before.
    editor.perform(NotebookCommand::selectNext, cells, visible);
    EXPECT_EQ(editor.selectedId(), "c");
    EXPECT_FALSE(editor.pendingDelete());
    editor.perform(NotebookCommand::selectNext, cells, visible);
    EXPECT_EQ(editor.selectedId(), "c");

    editor.perform(NotebookCommand::edit, cells);
    EXPECT_EQ(editor.editingId(), "c");
    editor.perform(NotebookCommand::leave, cells);
    EXPECT_EQ(editor.editingId(), std::nullopt);
    // Edit works on the selected cell, so without a selection it must not open one.
    editor.setSelectedId(std::nullopt);
    editor.perform(NotebookCommand::edit, cells);
    EXPECT_EQ(editor.editingId(), std::nullopt);

    // Equal values are not announced.
    QSignalSpy selection(&editor, &NotebookEditor::selectionChanged);
    editor.setSelectedId(std::nullopt);
    editor.setSelectedId(QStringLiteral("a"));
    editor.setSelectedId(QStringLiteral("a"));
    EXPECT_EQ(selection.count(), 1);
}

TEST(NotebookEditorTest, TheDeleteChordDeletesAndMovesTheSelectionFirst)
{
    ScriptedNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    // The revisions all differ, so an operation built from the wrong row shows up in the
    // comparison.
    const Cells cells{cell("a", "python", "1", 3), cell("b", "python", "2", 7), cell("c", "python", "3", 9)};
    // Plays the part of a key handler: the new chord state is stored before the command runs, and
    // the next key is judged by whatever state the command leaves.
    const auto press = [&](const char* key, bool shift = false) {
        const NotebookKeyCommand key_ = notebookCommandForKey(key, shift, false, editor.pendingDelete());
        editor.setPendingDelete(key_.pendingDelete);
        if (key_.command)
            editor.perform(*key_.command, cells);
    };
    editor.setSelectedId(QStringLiteral("a"));
    // D, J, D moves the selection and only arms the chord again; Shift-D disarms it.
    press("d");
    press("j");
    press("d");
    EXPECT_TRUE(notebook.sent.empty());
    EXPECT_EQ(editor.selectedId(), "b");
    // The D before had armed the chord. Shift-D clears it, so the next D merely arms again and the
    // one after that deletes.
    press("d", true);
    press("d");
    EXPECT_TRUE(notebook.sent.empty());
    press("d");
    ASSERT_EQ(notebook.sent.size(), 1u);
    // The operation carries b's own revision, 7. The selection moves on to c even though the rows
    // passed in still contain b.
    EXPECT_EQ(notebook.sent[0], (CellOpRequest{"delete", "b", 7, {}, {}, {}, {}}));
    EXPECT_EQ(notebook.assetIds, QStringList{"nb-1"});
    EXPECT_EQ(editor.selectedId(), "c");
    EXPECT_FALSE(editor.pendingDelete());

    // The last cell hands the selection back; the only cell keeps it until reconciliation.
    editor.perform(NotebookCommand::deleteCell, cells);
    // c is the last cell, so its neighbour on the other side takes the selection.
    EXPECT_EQ(editor.selectedId(), "b");
    editor.setSelectedId(QStringLiteral("c"));
    editor.perform(NotebookCommand::deleteCell, cells);
    EXPECT_EQ(editor.selectedId(), "b");
    const Cells only{cell("z")};
    editor.setSelectedId(QStringLiteral("z"));
    editor.perform(NotebookCommand::deleteCell, only);
    EXPECT_EQ(editor.selectedId(), "z");
    // With no rows left, the selected id names nothing and reconcile clears it.
    editor.reconcile({});
    EXPECT_EQ(editor.selectedId(), std::nullopt);

    // Without a selection, or where no operation forms, nothing is sent.
    const std::size_t before = notebook.sent.size();
    // Reconciling has just emptied the selection, so this move has no cell to act on.
    editor.perform(NotebookCommand::moveUp, cells);
    editor.setSelectedId(QStringLiteral("a"));
    editor.perform(NotebookCommand::moveUp, cells);
    EXPECT_EQ(notebook.sent.size(), before);
    // A move names the cell to go after: a passes b by being placed after it. It carries a's
    // revision, 3.
    editor.perform(NotebookCommand::moveDown, cells);
    EXPECT_EQ(notebook.sent.back(), (CellOpRequest{"move", "a", 3, std::optional<QString>("b"), {}, {}, {}}));
}

TEST(NotebookEditorTest, LeavingSavesOnlyAChangedDraftAndAwaitsTheNextRevision)
{
    ScriptedNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    // The next revision is normally one higher, which would overflow here, so the largest value
    // shows that the addition is bounded.
    const qint64 top = std::numeric_limits<qint64>::max();
    const Cells cells{cell("a", "python", "same", 3), cell("b", "python", "old", top)};

    editor.setSelectedId(QStringLiteral("a"));
    editor.perform(NotebookCommand::edit, cells);
    // The draft equals the stored text, so leaving drops it without sending anything.
    editor.setDraft("a", "same", 3);
    runTask(editor.leave(cells));
    EXPECT_TRUE(notebook.sent.empty());
    EXPECT_EQ(editor.draft("a"), std::nullopt);
    EXPECT_EQ(editor.editingId(), std::nullopt);

    // The revision awaited after the largest one stays put.
    editor.setEditingId(QStringLiteral("b"));
    editor.setDraft("b", "new", top);
    // A draft wins over the row's own source while it exists.
    EXPECT_EQ(editor.text(cells[1]), "new");
    runTask(editor.leave(cells));
    ASSERT_EQ(notebook.sent.size(), 1u);
    EXPECT_EQ(notebook.sent[0], update("b", top, "new"));
    EXPECT_EQ(editor.awaitedRevision("b"), top);
    EXPECT_EQ(editor.editingId(), std::nullopt);
    // The row still says old. The draft is kept after a successful save so that the text does not
    // jump back until sync brings the new row.
    EXPECT_EQ(editor.text(cells[1]), "new");

    // Without an edit or a draft there is nothing to leave.
    runTask(editor.leave(cells));
    editor.setEditingId(QStringLiteral("a"));
    // A cell is being edited this time but nothing was typed, so still no second operation goes
    // out.
    runTask(editor.leave(cells));
    EXPECT_EQ(notebook.sent.size(), 1u);
}

TEST(NotebookEditorTest, ReconcilingDropsConfirmedDraftsAndStartsAwaitedEdits)
{
    ScriptedNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    Cells cells{cell("a", "python", "old", 3), cell("b", "python", "b", 1), cell("c", "python", "c", 1)};
    // Each cell is saved from its own revision and then awaits the next one: 3 gives 4, and 1
    // gives 2 twice.
    for (const NotebookCellRow& row : cells) {
        editor.setEditingId(row.id);
        editor.setDraft(row.id, "mine", row.revision);
        runTask(editor.leave(cells));
    }
    EXPECT_EQ(editor.awaitedRevisions(), (std::map<QString, qint64>{{"a", 4}, {"b", 2}, {"c", 2}}));

    // "a" still old, "b" confirmed but edited again, "c" gone.
    cells[1].revision = 2;
    // The row for c is gone from the list, so both its draft and its awaited revision are dropped.
    cells.pop_back();
    // Editing b again protects its draft: revision 2 has arrived as awaited, yet reconcile leaves
    // both entries alone so that open text is not lost.
    editor.setEditingId(QStringLiteral("b"));
    editor.reconcile(cells);
    EXPECT_EQ(editor.awaitedRevisions(), (std::map<QString, qint64>{{"a", 4}, {"b", 2}}));
    EXPECT_EQ(editor.drafts(), (std::map<QString, QString>{{"a", "mine"}, {"b", "mine"}}));

    // Revision 5 is beyond the awaited 4 and still confirms the save, so a row that skips a
    // revision cannot leave a draft hanging.
    cells[0].revision = 5;
    cells[0].source = QStringLiteral("mine");
    editor.setEditingId(std::nullopt);
    editor.reconcile(cells);
    EXPECT_TRUE(editor.awaitedRevisions().empty());
    EXPECT_TRUE(editor.drafts().empty());
    EXPECT_EQ(editor.text(cells[0]), "mine");

    // An inserted cell is selected and edited when its row arrives, after other changes came first.
    notebook.written = {"new"};
    editor.setSelectedId(QStringLiteral("a"));
    editor.perform(NotebookCommand::insertBelow, cells);
    // An insert carries no cell id and no revision; the id comes back in the answer. Its place is
    // given by the cell it follows.
    EXPECT_EQ(notebook.sent.back(), (CellOpRequest{"insert", {}, {}, std::optional<QString>("a"), QString("python"), QString(), {}}));
    EXPECT_EQ(editor.editWhenArrives(), "new");
    EXPECT_EQ(editor.selectedId(), "new");
    // The new row is not there yet. The selection falls because it names no known cell, but the
    // wish to edit it survives.
    editor.reconcile(cells);
    EXPECT_EQ(editor.editWhenArrives(), "new");
    EXPECT_EQ(editor.selectedId(), std::nullopt);
    EXPECT_EQ(editor.editingId(), std::nullopt);
    // Now the row is among the cells, so reconcile restores the selection, opens the cell and
    // forgets the wish, which makes it happen once.
    cells.insert(cells.begin() + 1, cell("new", "python", ""));
    editor.reconcile(cells);
    EXPECT_EQ(editor.editWhenArrives(), std::nullopt);
    EXPECT_EQ(editor.selectedId(), "new");
    EXPECT_EQ(editor.editingId(), "new");
    // The edited cell has vanished from the rows, and editing ends with it.
    editor.reconcile({cells[0]});
    EXPECT_EQ(editor.editingId(), std::nullopt);

    // insert(after:kind:source:) selects the new cell without editing it.
    notebook.written = {"chart-1"};
    // Unlike the command above, this sets no wish to edit on arrival.
    runTask(editor.insert("a", "chart", "{}"));
    EXPECT_EQ(notebook.sent.back(), (CellOpRequest{"insert", {}, {}, std::optional<QString>("a"), QString("chart"), QString("{}"), {}}));
    EXPECT_EQ(editor.selectedId(), "chart-1");
    EXPECT_EQ(editor.editWhenArrives(), std::nullopt);
}

TEST(NotebookEditorTest, RunsSaveFirstAndRunOnlyExecutableCells)
{
    ScriptedNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    // p is missing from the visible list, so a step to the next cell has to pass over it.
    const Cells cells{cell("m", "markdown", "# Old", 2), cell("p", "python", "1", 4), cell("q", "sql", "select 1", 1)};
    const Cells visible{cells[0], cells[2]};

    // runAndNext on a Markdown cell saves its draft, runs nothing, and walks the visible cells.
    editor.setSelectedId(QStringLiteral("p"));
    // The edited cell differs from the selected one on purpose: a run acts on the edited cell
    // first. From m the next visible cell is q, whereas starting at the hidden p would have led to
    // the first cell.
    editor.setEditingId(QStringLiteral("m"));
    editor.setDraft("m", "# New", 2);
    runTask(editor.run(NotebookCommand::runAndNext, cells, visible));
    EXPECT_EQ(notebook.sent, (std::vector<CellOpRequest>{update("m", 2, "# New")}));
    EXPECT_TRUE(notebook.runs.isEmpty());
    EXPECT_EQ(editor.selectedId(), "q");

    // A failed save still runs the cell, and leaves it in edit mode with its draft.
    notebook.failure = std::make_exception_ptr(APIError::timeout());
    editor.setEditingId(QStringLiteral("p"));
    editor.setDraft("p", "2", 4);
    // p is edited while q is selected, so p is the cell that runs.
    editor.perform(NotebookCommand::run, cells);
    EXPECT_EQ(notebook.runs, QStringList{"p"});
    EXPECT_EQ(editor.editingId(), "p");
    EXPECT_EQ(editor.draft("p"), "2");
    // The failed save takes back the revision it was waiting for; otherwise a later row could be
    // taken for its confirmation.
    EXPECT_EQ(editor.awaitedRevision("p"), std::nullopt);
    EXPECT_EQ(editor.notice(), (NotebookEditor::Notice{NotebookEditor::unsavedMessage, std::nullopt}));
    EXPECT_EQ(editor.selectedId(), "q");

    notebook.failure = nullptr;
    // With no cell being edited, the run falls back to the selected one, q.
    editor.setEditingId(std::nullopt);
    editor.perform(NotebookCommand::run, cells);
    EXPECT_EQ(notebook.runs, (QStringList{"p", "q"}));
    editor.runEverything(true);
    EXPECT_EQ(notebook.everything, std::vector<bool>{true});
}

TEST(NotebookEditorTest, FailuresGiveTheirNotices)
{
    // Two operations, so the conflict case shows that the notice names the cell of the first.
    const std::vector<CellOpRequest> ops{update("c1", 1, "x"), update("c2", 1, "y")};
    const auto payload = [](std::optional<QString> message, std::optional<QString> code) {
        return std::optional<ServerErrorPayload>(ServerErrorPayload{std::move(message), std::move(code), std::nullopt});
    };
    // A 409 is a conflict just when its payload says so by code. Any other server error shows the
    // payload's message, then the error's own message, then the fixed refusal text. Failures that
    // are not server errors share the unsaved message. The conflict notice alone names a cell,
    // which is what its two answers need.
    const struct {
        const char* name;
        std::exception_ptr error;
        NotebookEditor::Notice expected;
    } cases[] = {
        {"conflict", std::make_exception_ptr(APIError::serverError(409, "changed", payload("The cell changed.", "conflict"))),
         {NotebookEditor::conflictMessage, "c1"}},
        {"409 without payload", std::make_exception_ptr(APIError::serverError(409, "Conflict", std::nullopt)), {"Conflict", {}}},
        {"409 of another code", std::make_exception_ptr(APIError::serverError(409, "Conflict", payload("Locked.", "locked"))),
         {"Locked.", {}}},
        {"bare server error", std::make_exception_ptr(APIError::serverError(500, std::nullopt, std::nullopt)),
         {NotebookEditor::refusedMessage, {}}},
        {"payload without message", std::make_exception_ptr(APIError::serverError(400, "Bad", payload({}, "invalid"))),
         {"Bad", {}}},
        {"timeout", std::make_exception_ptr(APIError::timeout()), {NotebookEditor::unsavedMessage, {}}},
        {"unauthorised", std::make_exception_ptr(APIError::unauthorized()), {NotebookEditor::unsavedMessage, {}}},
        {"network", std::make_exception_ptr(APIError::networkError(nullptr)), {NotebookEditor::unsavedMessage, {}}},
        {"not a backend error", std::make_exception_ptr(std::runtime_error("boom")), {NotebookEditor::unsavedMessage, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotebookEditor::noticeFor(c.error, ops), c.expected) << c.name;

    // Any success clears the notice, whichever cell it was about; a failed fold changes nothing else.
    ScriptedNotebook notebook;
    // The notice is about another cell than the operation that follows, to show that the clearing
    // does not look at the id.
    notebook.editor.setNotice(NotebookEditor::Notice{"old", QStringLiteral("zz")});
    runTask(notebook.editor.setCollapsed("c1", QStringLiteral("output")));
    EXPECT_EQ(notebook.editor.notice(), std::nullopt);
    EXPECT_EQ(notebook.sent.back(), (CellOpRequest{"view", "c1", {}, {}, {}, {}, std::optional<QString>("output")}));
    // The field is an optional inside an optional: the outer one says that the fold is being set
    // and the empty inner one sets it to none. An empty outer one, as in the other operations,
    // leaves the fold alone.
    runTask(notebook.editor.setCollapsed("c1", std::nullopt));
    EXPECT_EQ(notebook.sent.back().collapsed, std::optional<std::optional<QString>>(std::optional<QString>()));
    notebook.failure = std::make_exception_ptr(APIError::serverError(500, "Down", std::nullopt));
    notebook.editor.setSelectedId(QStringLiteral("c1"));
    // The insert is refused, so there is no id to select and the selection stays on c1.
    runTask(notebook.editor.insert("c1", "chart", "{}"));
    EXPECT_EQ(notebook.editor.selectedId(), "c1");
    EXPECT_EQ(notebook.editor.notice(), (NotebookEditor::Notice{"Down", std::nullopt}));
}

TEST(NotebookEditorTest, FoldsAndTheOutlineFlagAreAnnouncedOnlyWhenTheyChange)
{
    ScriptedNotebook notebook;
    NotebookEditor& editor = notebook.editor;
    QSignalSpy folded(&editor, &NotebookEditor::foldedChanged);
    QSignalSpy outline(&editor, &NotebookEditor::showsOutlineChanged);
    editor.toggleFold("h");
    EXPECT_EQ(editor.folded(), std::set<QString>{"h"});
    editor.toggleFold("h");
    EXPECT_TRUE(editor.folded().empty());
    // The set is empty already, so this adds nothing to the two announcements made by the toggles.
    editor.setFolded({});
    editor.setShowsOutline(true);
    editor.setShowsOutline(true);
    EXPECT_EQ(folded.count(), 2);
    EXPECT_EQ(outline.count(), 1);
}

// The stand-in's cells of the notebook as sync would bring them: live rows by order key.
Cells syncedCells(TestBackend& backend, const std::string& assetId)
{
    const auto page = backend.server().shapeLog().read(
        devserver::ShapeLog::Query{"demo-user", "NotebookCell", std::pair{std::string("assetId"), assetId}, {}}, -1, 1000);
    Cells cells;
    for (const auto& operation : page.operations) {
        // A column that is absent and one that is null both read as an empty text.
        const auto text = [&](const char* column) {
            const auto found = operation.value.find(column);
            return found != operation.value.end() && found->second ? QString::fromStdString(*found->second) : QString();
        };
        // The log keeps deleted cells with a deletion time. Skipping them lets the tests count
        // live cells by size.
        if (!text("deletedAt").isEmpty())
            continue;
        NotebookCellRow row;
        row.id = text("id");
        row.orderKey = text("orderKey");
        row.kind = text("kind");
        row.executable = text("executable") == QLatin1String("true");
        row.source = text("source");
        row.revision = text("revision").toLongLong();
        // An empty text stands for missing metadata here, so it is passed on as no value and not
        // as text to parse.
        row.collapsed = collapsedFromMetadata(text("metadata").isEmpty() ? std::nullopt : std::optional<QString>(text("metadata")));
        cells.push_back(row);
    }
    // Stable, so cells with equal keys stay in the order of the log.
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.orderKey < b.orderKey; });
    return cells;
}

// Connects one editor to the test backend through the real cell endpoints. The tests read the
// stored cells directly from the backend's log and hand them to the editor themselves, which
// leaves them in charge of when sync seems to arrive.
class NotebookEditorOverHTTPTest : public ::testing::Test {
protected:
    NotebookEditorOverHTTPTest()
    {
        // Both cells start at revision 2, so revision 1 is a stale base and a first save leads to
        // 3. The slash in the notebook id also has to survive being put into a request path.
        for (const auto& [id, key, source] : {std::tuple{"c-1", "a0", "1"}, std::tuple{"c-2", "a1", "2"}}) {
            backend.server().shapeLog().upsert(
                "demo-user", "NotebookCell",
                {{"id", id}, {"assetId", "nb/1"}, {"orderKey", key}, {"kind", "python"}, {"executable", "true"},
                 {"source", source}, {"revision", "2"}, {"updatedBy", "u"}, {"createdAt", "c"}, {"updatedAt", "c"}});
        }
    }

    Cells synced() { return syncedCells(backend, "nb/1"); }
    // Waits for the editor's tasks to reach the backend and come back.
    void settle(std::function<bool()> done) { ASSERT_TRUE(waitUntil(std::move(done))); }

    TestBackend backend{std::chrono::milliseconds(1500)};
    NotebookCellEndpoints endpoints{backend.client()};
    QStringList runs;
    // Declared after the backend and the endpoints its callback uses, so it is destroyed before
    // them.
    NotebookEditor editor{"nb/1",
                          [this](QString assetId, std::vector<CellOpRequest> ops) {
                              return endpoints.applyCellOps(std::move(assetId), std::move(ops));
                          },
                          [this](const QString& id) { runs << id; }, {}};
};

TEST_F(NotebookEditorOverHTTPTest, AConflictShowsItsNoticeAndBothAnswersWork)
{
    // The user edits from a row one revision behind the stored one.
    Cells stale = synced();
    // The copy claims revision 1 while the backend holds 2, so a save made from it must be
    // refused.
    stale[0].revision = 1;
    editor.setSelectedId(QStringLiteral("c-1"));
    editor.perform(NotebookCommand::edit, stale);
    editor.setDraft("c-1", "mine", stale[0].revision);
    editor.perform(NotebookCommand::leave, stale);
    // The awaited revision, 1 plus 1, is set as the save goes out, before the answer is in.
    EXPECT_EQ(editor.awaitedRevision("c-1"), 2);
    // A failed assertion inside settle returns from settle alone, so a time-out here shows up in
    // the checks below as well.
    settle([&] { return editor.notice().has_value(); });
    EXPECT_EQ(editor.notice(), (NotebookEditor::Notice{NotebookEditor::conflictMessage, QStringLiteral("c-1")}));
    EXPECT_EQ(editor.editingId(), "c-1");
    EXPECT_EQ(editor.draft("c-1"), "mine");
    EXPECT_EQ(editor.awaitedRevision("c-1"), std::nullopt);

    // Save mine over it: written at the stored revision, the draft shown until sync brings it.
    runTask(editor.saveMine("c-1", synced()));
    EXPECT_EQ(editor.notice(), std::nullopt);
    EXPECT_EQ(editor.editingId(), std::nullopt);
    EXPECT_EQ(editor.awaitedRevision("c-1"), 3);
    // These rows are still at revision 1, below the awaited 3, so the draft has to stay on view.
    editor.reconcile(stale);
    EXPECT_EQ(editor.text(stale[0]), "mine");
    const Cells after = synced();
    EXPECT_EQ(after[0].source, "mine");
    EXPECT_EQ(after[0].revision, 3);
    editor.reconcile(after);
    EXPECT_TRUE(editor.drafts().empty());
    EXPECT_TRUE(editor.awaitedRevisions().empty());

    // Discard my edit: the second conflict gives the text up.
    editor.setEditingId(QStringLiteral("c-2"));
    Cells behind = after;
    // Puts c-2 one behind its stored revision 2, which brings about the same conflict as before.
    behind[1].revision = 1;
    editor.setDraft("c-2", "lost", behind[1].revision);
    runTask(editor.leave(behind));
    ASSERT_EQ(editor.notice(), (NotebookEditor::Notice{NotebookEditor::conflictMessage, QStringLiteral("c-2")}));
    // Drops the draft, the edit and the notice together, so the text falls back to the row's own.
    editor.discardEdit("c-2");
    EXPECT_EQ(editor.notice(), std::nullopt);
    EXPECT_EQ(editor.editingId(), std::nullopt);
    EXPECT_EQ(editor.text(after[1]), "2");
    EXPECT_EQ(synced()[1].source, "2");
}

// Another device changes the cell while it is edited here: the save is made against the revision
// the edit began from, so the backend refuses it and the notice offers the choice.
TEST_F(NotebookEditorOverHTTPTest, ASaveAfterAnotherDevicesChangeIsAConflictNotAnOverwrite)
{
    const Cells before = synced();
    editor.setSelectedId(QStringLiteral("c-1"));
    editor.perform(NotebookCommand::edit, before);
    editor.setDraft("c-1", "mine", before[0].revision);
    CellOpRequest theirs{"update", QStringLiteral("c-1"), before[0].revision, {}, {}, QStringLiteral("theirs"), {}};
    // Goes to the endpoint directly, past the editor, and lifts the stored cell from revision 2 to
    // 3.
    runTask(endpoints.applyCellOps("nb/1", {theirs}));
    const Cells changed = synced();
    ASSERT_EQ(changed[0].revision, before[0].revision + 1);
    editor.reconcile(changed);
    // Typing on passes revision 3, but the draft keeps the base it began from, 2. Were the base
    // moved along, the save would fit the stored revision and wipe out the other text unnoticed.
    editor.setDraft("c-1", "mine, typed on", changed[0].revision);

    runTask(editor.leave(changed));
    EXPECT_EQ(editor.notice(), (NotebookEditor::Notice{NotebookEditor::conflictMessage, QStringLiteral("c-1")}));
    EXPECT_EQ(synced()[0].source, "theirs");
    EXPECT_EQ(editor.draft("c-1"), "mine, typed on");
    EXPECT_EQ(editor.editingId(), "c-1");

    // Choosing mine writes over their text; typing on before sync comes back saves again.
    runTask(editor.saveMine("c-1", changed));
    EXPECT_EQ(synced()[0].source, "mine, typed on");
    editor.setEditingId(QStringLiteral("c-1"));
    // The rows still say 3 while the save just made has brought the cell to 4. The save below
    // succeeds, so its base must come from that save and not from the revision passed here.
    editor.setDraft("c-1", "mine again", changed[0].revision);
    runTask(editor.leave(changed));
    EXPECT_EQ(editor.notice(), std::nullopt);
    EXPECT_EQ(synced()[0].source, "mine again");
}

// A cell's text typed before a crash comes back, its cell edited, in the next program's editor of
// the notebook, and is saved as its edit ends; where another device changed that cell meanwhile,
// the save is a conflict that keeps the text, not an overwrite.
TEST_F(NotebookEditorOverHTTPTest, TextTypedBeforeACrashIsEditedAgainAndSavedAfterTheRestart)
{
    QTemporaryDir folder;
    // Each call makes a new editor with a new journal over the same folder, so what it takes up
    // can come from disk alone.
    const auto restarted = [&] {
        auto made = std::make_unique<NotebookEditor>(
            "nb/1", [this](QString assetId, std::vector<CellOpRequest> ops) {
                return endpoints.applyCellOps(std::move(assetId), std::move(ops));
            }, [](const QString&) {}, [](bool) {});
        made->setJournal(std::make_shared<DraftJournal>(folder.path()));
        return made;
    };
    {
        auto journal = std::make_shared<DraftJournal>(folder.path());
        editor.setJournal(journal);
        const Cells cells = synced();
        editor.reconcile(cells);
        // Neither cell is left before the end of the block, so both texts exist as drafts and
        // journal entries and the backend has seen neither.
        for (const char* id : {"c-1", "c-2"}) {
            editor.setSelectedId(QString::fromLatin1(id));
            editor.perform(NotebookCommand::edit, cells);
            editor.setDraft(QString::fromLatin1(id), QStringLiteral("y = \u00e9t\u00e9 # ") + QString::fromLatin1(id), 2);
        }
        // The journal writes in the background. Going on before it is idle would test a crash that
        // lost the text.
        ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
        // The fixture's editor lives on, so it is cut off from the journal here; otherwise it
        // could still change the entries the next editor reads.
        editor.setJournal(nullptr);
    }
    // Made against revision 2, this puts c-2 at 3, while the journaled draft for it began from 2.
    CellOpRequest theirs{"update", QStringLiteral("c-2"), 2, {}, {}, QStringLiteral("theirs"), {}};
    runTask(endpoints.applyCellOps("nb/1", {theirs}));

    auto after = restarted();
    Cells cells = synced();
    // Drafts are taken up against rows, so they appear with this call.
    after->reconcile(cells);
    EXPECT_EQ(after->text(cells[0]), QStringLiteral("y = \u00e9t\u00e9 # c-1"));
    EXPECT_EQ(after->text(cells[1]), QStringLiteral("y = \u00e9t\u00e9 # c-2"));
    // Both cells have a draft, but one can be edited at a time. It is c-1, although c-2 was typed
    // in last.
    EXPECT_EQ(after->editingId(), "c-1");
    runTask(after->leave(cells));
    EXPECT_EQ(synced()[0].source, QStringLiteral("y = \u00e9t\u00e9 # c-1"));

    // The rows passed in already carry revision 3. The conflict still arises, so the base revision
    // must have been kept in the journal together with the text.
    after->setEditingId(QStringLiteral("c-2"));
    runTask(after->leave(cells));
    EXPECT_EQ(after->notice(), (NotebookEditor::Notice{NotebookEditor::conflictMessage, QStringLiteral("c-2")}));
    EXPECT_EQ(synced()[1].source, "theirs");
    // Newer rows must not sweep away a draft whose save was refused.
    after->reconcile(synced());
    EXPECT_EQ(after->draft("c-2"), QStringLiteral("y = \u00e9t\u00e9 # c-2"));

    // Once sync brought the saved cell and the other was given up, nothing is left to take up.
    after->discardEdit(QStringLiteral("c-2"));
    after->reconcile(synced());
    // Released before the next editor is made, so that it no longer has a hold on the journal's
    // entries.
    after.reset();
    auto again = restarted();
    again->reconcile(synced());
    EXPECT_TRUE(again->drafts().empty());
    EXPECT_EQ(again->editingId(), std::nullopt);
}

// Opened while the start's sender holds the cells a crash left: the editor takes them up at once,
// typing on is journaled over them, and the save waits until the sender lets the entry go.
TEST_F(NotebookEditorOverHTTPTest, CellsTheStartHoldsAreTakenUpAndSavedOnceItLetsGo)
{
    QTemporaryDir folder;
    const QString key = DraftJournal::notebookCellsKey(QStringLiteral("nb/1"));
    {
        auto journal = std::make_shared<DraftJournal>(folder.path());
        editor.setJournal(journal);
        const Cells cells = synced();
        editor.reconcile(cells);
        editor.setSelectedId(QStringLiteral("c-1"));
        editor.perform(NotebookCommand::edit, cells);
        editor.setDraft(QStringLiteral("c-1"), QStringLiteral("x = 2"), cells[0].revision);
        ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
        editor.setJournal(nullptr);
    }
    auto journal = std::make_shared<DraftJournal>(folder.path());
    // The claim is taken before the editor gets this journal, so the editor finds its entry held
    // by someone else.
    ASSERT_TRUE(journal->claim(key)) << "the start's sender";
    NotebookEditor after("nb/1", [this](QString assetId, std::vector<CellOpRequest> ops) {
        return endpoints.applyCellOps(std::move(assetId), std::move(ops));
    }, [](const QString&) {}, [](bool) {});
    after.setJournal(journal);
    Cells cells = synced();
    const QString before = cells[0].source;
    after.reconcile(cells);
    EXPECT_EQ(after.text(cells[0]), QStringLiteral("x = 2")) << "taken up at once";
    // Being held stops the sending of the entry, not the writing: the newer text has to replace
    // the older one on disk.
    after.setDraft(QStringLiteral("c-1"), QStringLiteral("x = 3"), cells[0].revision);
    ASSERT_TRUE(waitUntil([&] { return journal->isIdle(); }));
    // Reads the folder through a separate journal, so the text is shown to be on disk and not just
    // in this journal's memory.
    EXPECT_TRUE(test::RestartedJournal(folder.path()).read(key)->text.contains(QStringLiteral("x = 3"))) << "a kill now keeps it";
    // Returns although nothing was sent. The save is put off, not failed, and no notice appears.
    runTask(after.leave(cells));
    EXPECT_EQ(synced()[0].source, before) << "the sender holds the entry";

    // Nothing else is called on the editor after this, so the release by itself has to set off the
    // waiting save.
    journal->release(key);
    settle([&] { return synced()[0].source == QStringLiteral("x = 3"); });
    EXPECT_EQ(after.notice(), std::nullopt);
}

TEST_F(NotebookEditorOverHTTPTest, CommandsInsertMoveFoldDeleteAndRunThroughTheBackend)
{
    editor.setSelectedId(QStringLiteral("c-1"));
    editor.perform(NotebookCommand::insertBelow, synced());
    // The id of the new cell is made by the backend, so it is known once the answer has come.
    settle([&] { return editor.editWhenArrives().has_value(); });
    const QString created = *editor.editWhenArrives();
    editor.reconcile(synced());
    EXPECT_EQ(idsOf(synced()), (QStringList{"c-1", created, "c-2"}));
    EXPECT_EQ(editor.editingId(), created);

    // A new cell starts at revision 1, so that is the base its first text is saved against.
    editor.setDraft(created, "print('hi')", 1);
    // The save goes out first and the run follows its answer, hence the wait for runs. The
    // selection moves to c-2, the next cell.
    editor.perform(NotebookCommand::runAndNext, synced());
    settle([&] { return !runs.isEmpty(); });
    EXPECT_EQ(runs, QStringList{created});
    EXPECT_EQ(editor.selectedId(), "c-2");
    settle([&] { return synced()[1].source == "print('hi')"; });
    editor.reconcile(synced());
    EXPECT_TRUE(editor.drafts().empty());

    // c-2 is the selected cell after the run, so it is the one that moves, past the new cell and
    // behind c-1.
    editor.perform(NotebookCommand::moveUp, synced());
    settle([&] { return idsOf(synced()) == QStringList({"c-1", "c-2", created}); });

    runTask(editor.setCollapsed("c-2", QStringLiteral("both")));
    EXPECT_EQ(synced()[1].collapsed, "both");

    // Two presses read the pending flag afresh: the first arms the chord and gives no command, the
    // second deletes the selected c-2.
    for (const char* key : {"d", "d"}) {
        const NotebookKeyCommand press = notebookCommandForKey(key, false, false, editor.pendingDelete());
        editor.setPendingDelete(press.pendingDelete);
        if (press.command)
            editor.perform(*press.command, synced());
    }
    // The cell after c-2 takes the selection before the backend has confirmed the delete.
    EXPECT_EQ(editor.selectedId(), created);
    settle([&] { return synced().size() == 2; });
    EXPECT_EQ(idsOf(synced()), (QStringList{"c-1", created}));
    EXPECT_EQ(editor.notice(), std::nullopt);
}

TEST_F(NotebookEditorOverHTTPTest, ASilentBackendGivesTheConnectionNotice)
{
    // The client is pointed at a server that takes connections and never answers. The cells are
    // still read from the backend's own log, which needs no request.
    FaultServer silent(FaultServer::Behaviour::neverAnswer);
    backend.pointAt(silent.baseURL());
    editor.setEditingId(QStringLiteral("c-1"));
    editor.setDraft("c-1", "unsent", 2);
    editor.perform(NotebookCommand::leave, synced());
    settle([&] { return editor.notice().has_value(); });
    EXPECT_EQ(editor.notice(), (NotebookEditor::Notice{NotebookEditor::unsavedMessage, std::nullopt}));
    // A save without an answer is treated like a refused one: the cell opens again with its text
    // kept.
    EXPECT_EQ(editor.editingId(), "c-1");
    EXPECT_EQ(editor.draft("c-1"), "unsent");
}

TEST_F(NotebookEditorOverHTTPTest, AnEditorThatGoesWhileTheBackendAnswersIsLeftAlone)
{
    FaultServer silent(FaultServer::Behaviour::neverAnswer);
    backend.pointAt(silent.baseURL());
    // A bare pointer makes the moment of destruction explicit: right after the command has started
    // its request.
    auto* gone = new NotebookEditor("nb/1",
                                    [this](QString assetId, std::vector<CellOpRequest> ops) {
                                        return endpoints.applyCellOps(std::move(assetId), std::move(ops));
                                    },
                                    {}, {});
    gone->setEditingId(QStringLiteral("c-1"));
    gone->setDraft("c-1", "unsent", 2);
    gone->perform(NotebookCommand::leave, synced());
    delete gone;
    // The time-out arrives after the editor went; nothing touches it. Waiting for the client to
    // close keeps the request from ending inside the next test, after this transport is gone.
    EXPECT_TRUE(
        waitUntil([&] { return silent.connectionCount() > 0 && silent.closedCount() == silent.connectionCount(); }));
}

// The pane may close while each command's change is with the backend: the change still lands,
// nothing resumes into the gone editor, and a run it would have started after its save never starts.
TEST_F(NotebookEditorOverHTTPTest, AnEditorReleasedWhileEachCommandIsAnsweredEndsItThere)
{
    const std::string cellsPath = "/api/private/mobile/notebooks/nb/1/cells";
    // This sets a delay and no error, so the request is carried out as usual and leaves time to
    // release the editor meanwhile.
    const devserver::Fault held{.delay = std::chrono::milliseconds(300)};
    // The cases share one backend and depend on their order: the insert leaves three cells, and
    // the delete after it brings them back to two. Deleting first would break both counts.
    const struct {
        const char* name;
        NotebookCommand command;
        const char* selected;
        const char* draft; // the edited cell's text, when the command leaves an edit
        std::function<bool(const Cells&)> landed;
    } cases[] = {
        {"leave", NotebookCommand::leave, "c-1", "saved", [](const Cells& cells) { return cells[0].source == "saved"; }},
        {"run", NotebookCommand::run, "c-1", "ran", [](const Cells& cells) { return cells[0].source == "ran"; }},
        {"insert", NotebookCommand::insertBelow, "c-1", nullptr, [](const Cells& cells) { return cells.size() == 3; }},
        {"delete", NotebookCommand::deleteCell, "c-2", nullptr, [](const Cells& cells) { return cells.size() == 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the requests of the case before, or the wait further down would be met by one of
        // those.
        backend.server().clearRequests();
        backend.server().failNext("POST", cellsPath, held);
        auto gone = std::make_unique<NotebookEditor>(
            "nb/1",
            [this](QString assetId, std::vector<CellOpRequest> ops) {
                return endpoints.applyCellOps(std::move(assetId), std::move(ops));
            },
            [this](const QString& id) { runs << id; }, NotebookEditor::RunEverything{});
        // Read anew for each case, because the leave and run cases each raise the revision of c-1.
        const Cells cells = synced();
        gone->setSelectedId(QString::fromLatin1(c.selected));
        if (c.draft) {
            gone->setEditingId(QString::fromLatin1(c.selected));
            // The first row's revision fits because both cases with a draft edit c-1, which sorts
            // first.
            gone->setDraft(c.selected, c.draft, cells[0].revision);
        }
        gone->perform(c.command, cells);
        // The editor may go once the request has arrived. Released earlier, the change might never
        // have been sent, and the case would show nothing.
        ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", cellsPath).empty(); }));
        gone.reset();

        // Another editor folds a cell, held as long: its answer comes back after the released one's.
        backend.server().failNext("POST", cellsPath, held);
        runTask(editor.setCollapsed("c-1", std::nullopt));
        EXPECT_TRUE(c.landed(synced()));
        // The run case is the one that could fill this list: its save lands, but the run that
        // should follow belongs to an editor that is gone.
        EXPECT_TRUE(runs.isEmpty());
    }
}

} // namespace
} // namespace keldra
