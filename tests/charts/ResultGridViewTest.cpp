/*
 * Drives the result grid and the sheet around it as a user would, through clicks, header signals,
 * chips and menus, then checks what they show, copy and hand on. A grid is built from a model and
 * a pasteboard; the tests use a recording one, so copies can be counted and read back without
 * touching the system clipboard. Sort and filters decide which model positions are shown, and
 * clicks and copies then work on rows of that shown order. The sheet tests put stored notebook
 * rows under a cell and check when a grid is kept, replaced or absent. Some tests change
 * process-wide state, such as the default locale and the appearance override.
 */
#include "charts/views/ResultGrid.h"
#include "charts/views/ResultGridFilterChip.h"
#include "charts/views/ResultGridSheet.h"
#include "charts/views/ResultGridTable.h"

#include "support/RecordingPasteboard.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Ten rows of a number and a text column: n = 0..9, s = "r0".."r9".
ResultGridModel tenRows(qint64 rowCount = 10)
{
    // The first arg() fills %1 with the separating comma, and the second fills both %2 markers
    // with the same number. For i = 0 that gives {"n": 0, "s": "r0"}; for i = 3 it gives the same
    // shape with a leading comma, so the joined text stays a valid JSON array.
    QString rows = QStringLiteral("[");
    for (int i = 0; i < 10; ++i)
        rows += QStringLiteral(R"(%1{"n": %2, "s": "r%2"})").arg(i ? "," : "").arg(i);
    rows += u']';
    // rowCount is only the total the result claims; ten rows are delivered whatever it says. A
    // larger value, such as 5000, makes the grid describe its rows as the first part of a longer
    // result.
    return ResultGridModel::make(QStringLiteral("tenRows"), QStringLiteral(R"([{"name": "n", "type": "integer"}, {"name": "s"}])"),
                                 rows, rowCount);
}

// Copies the selection into a vector so that it can be compared with a literal list. The expected
// lists are written in ascending order, whatever order the rows were clicked in.
std::vector<int> selected(const ResultGrid& grid)
{
    return {grid.selection().begin(), grid.selection().end()};
}

// Repeated clicks on one column step through ascending, descending and unsorted. Another column
// starts at ascending, however far the previous one had got.
TEST(ResultGridTest, HeaderClicksStepTheSort)
{
    test::RecordingPasteboard pasteboard;
    ResultGrid grid(tenRows(), 150, pasteboard);
    grid.toggleSort("n");
    EXPECT_EQ(grid.shownPositions().front(), 0);
    grid.toggleSort("n");
    EXPECT_EQ(grid.sort(), (ResultGridModel::Sort{"n", ResultGridModel::Direction::descending}));
    // Descending by n puts the row with n = 9 first. shownPositions() gives places in the model,
    // so the value is 9 and not the shown row 0.
    EXPECT_EQ(grid.shownPositions().front(), 9);
    grid.toggleSort("s");
    EXPECT_EQ(grid.sort(), (ResultGridModel::Sort{"s", ResultGridModel::Direction::ascending}));
    // "s" is already ascending, so two more steps pass through descending and end with no sort,
    // which brings back the model's own order.
    grid.toggleSort("s");
    grid.toggleSort("s");
    EXPECT_EQ(grid.sort(), std::nullopt);
    EXPECT_EQ(grid.shownPositions().front(), 0);

    // A click on the table's header sorts that column.
    emit grid.table()->headerClicked(1);
    EXPECT_EQ(grid.sort(), (ResultGridModel::Sort{"s", ResultGridModel::Direction::ascending}));
    EXPECT_EQ(grid.table()->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Sort by s");
}

TEST(ResultGridTest, ClicksSelectWithShiftAndControl)
{
    test::RecordingPasteboard pasteboard;
    ResultGrid grid(tenRows(), 150, pasteboard);
    // With no anchor yet, a Shift-click has no range to span: it selects the clicked row alone and
    // makes it the anchor.
    grid.click(4, Qt::ShiftModifier);
    EXPECT_EQ(selected(grid), (std::vector<int>{4}));
    EXPECT_EQ(grid.anchor(), 4);

    grid.click(7, Qt::NoModifier);
    // The range may run upwards: anchor 7 to row 3 gives 3 to 7. The anchor must stay at 7,
    // because the next Shift-click measures from it again.
    grid.click(3, Qt::ShiftModifier);
    EXPECT_EQ(selected(grid), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(grid.anchor(), 7);
    // Shift wins when both modifiers are held. The range 7 to 9 replaces the old one, so rows 3 to
    // 6 drop out instead of being added to.
    grid.click(9, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(selected(grid), (std::vector<int>{7, 8, 9}));

    // Control toggles one row. Row 8 leaves the selection and still becomes the anchor, so an
    // anchor need not be a selected row.
    grid.click(8, Qt::ControlModifier);
    EXPECT_EQ(selected(grid), (std::vector<int>{7, 9}));
    EXPECT_EQ(grid.anchor(), 8);
    grid.selectAll();
    EXPECT_EQ(grid.selection().size(), 10u);

    // A sort empties the selection; the anchor stays for the next Shift-click.
    grid.toggleSort("n");
    EXPECT_TRUE(grid.selection().empty());
    // The anchor is still the 8 set by the Control-click, since neither selectAll() nor the sort
    // moved it. Hence 6 to 8.
    grid.click(6, Qt::ShiftModifier);
    EXPECT_EQ(selected(grid), (std::vector<int>{6, 7, 8}));

    // A press on the table's rows goes through the same path, with the event's modifiers.
    grid.resize(500, 400);
    // Shown before the press is aimed, so that the table is laid out and visualRect() gives the
    // real place of row 2.
    grid.show();
    QWidget* viewport = grid.table()->viewport();
    const QPoint row2 = grid.table()->visualRect(grid.table()->model()->index(2, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, row2, viewport->mapToGlobal(row2), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    // The event goes to the viewport, which is where an item view receives its mouse input.
    // Control adds row 2 to the rows 6 to 8 already selected.
    QApplication::sendEvent(viewport, &press);
    EXPECT_EQ(selected(grid), (std::vector<int>{2, 6, 7, 8}));
}

// With nothing selected a copy takes every shown row, otherwise the selected ones; both start with
// a header row. The button's text follows the same choice and turns into "Copied" until the
// selection changes.
TEST(ResultGridTest, CopiesChosenRowsAsTabSeparatedText)
{
    test::RecordingPasteboard pasteboard;
    ResultGrid grid(tenRows(), 150, pasteboard);
    EXPECT_EQ(grid.copyButton()->text(), "Copy as TSV");
    EXPECT_EQ(grid.copyButton()->toolTip(), "Copy every row shown, with a header row");
    grid.addFilter();
    // editFilter() is given the id of the filter it is to change, so addFilter() has to come first
    // and the id is read back from the grid. n < 3 leaves rows 0, 1 and 2.
    grid.editFilter(ResultGridModel::Filter{grid.filters()[0].id, "n", ResultGridModel::Operator::less, "3"});
    EXPECT_EQ(grid.copyRows(), "n\ts\n0\tr0\n1\tr1\n2\tr2");
    ASSERT_EQ(pasteboard.copies.size(), 1u);
    EXPECT_EQ(pasteboard.copies[0].tabSeparatedValues, pasteboard.copies[0].plainText);
    EXPECT_EQ(grid.copyButton()->text(), "Copied");

    // A new selection takes the "Copied" mark away, since what was copied is no longer what the
    // button would copy.
    grid.click(2, Qt::NoModifier);
    EXPECT_EQ(grid.copyButton()->text(), "Copy 1 as TSV");
    EXPECT_EQ(grid.copyButton()->toolTip(), "Copy the selected rows, with a header row");
    // Row 2 was clicked before row 0, yet the copied lines follow the shown order.
    grid.click(0, Qt::ControlModifier);
    EXPECT_EQ(grid.copyRows(), "n\ts\n0\tr0\n2\tr2");
    // A click that leaves the selection as it was keeps the mark.
    grid.click(0, Qt::ShiftModifier);
    // The Control-click left the anchor at 0, so the Shift-click there shrank the selection from
    // {0, 2} to {0}. This copy sets the mark for {0}, and the plain click on row 0 that follows
    // selects the same set.
    grid.copyRows();
    grid.click(0, Qt::NoModifier);
    EXPECT_EQ(grid.copyButton()->text(), "Copied");

    // Ctrl+C on the focused table copies too.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(grid.table(), &copy);
    // Three calls of copyRows() and the key press make four. The event is sent straight to the
    // table, so the test does not depend on which window is active.
    EXPECT_EQ(pasteboard.copies.size(), 4u);
}

// The selection holds row numbers of the shown table, not model positions, and may reach past its
// end once a filter shortens it. The button counts all of these numbers, while a copy skips those
// with no row behind them.
TEST(ResultGridTest, AStaleSelectionIsCountedButNotCopied)
{
    test::RecordingPasteboard pasteboard;
    ResultGrid grid(tenRows(), 150, pasteboard);
    grid.click(9, Qt::NoModifier);
    grid.addFilter();
    grid.editFilter(ResultGridModel::Filter{grid.filters()[0].id, "n", ResultGridModel::Operator::greaterOrEqual, "5"});
    // The anchor 9 outlives the filter although only five rows are now shown, so the range becomes
    // 1 to 9.
    grid.click(1, Qt::ShiftModifier);
    EXPECT_EQ(selected(grid), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(grid.copyButton()->text(), "Copy 9 as TSV");
    // The filter shows n = 5 to 9 as rows 0 to 4. Of the selected rows 1 to 9 only 1 to 4 exist,
    // and they hold n = 6 to 9.
    EXPECT_EQ(grid.copyRows(), "n\ts\n6\tr6\n7\tr7\n8\tr8\n9\tr9");
    const QModelIndex beyond = grid.table()->model()->index(5, 0);
    EXPECT_FALSE(beyond.isValid());
}

TEST(ResultGridTest, FilterChipsEditAndRemoveTheirFilter)
{
    test::RecordingPasteboard pasteboard;
    ResultGrid grid(tenRows(), 150, pasteboard);
    grid.addFilter();
    ASSERT_EQ(grid.filters().size(), 1u);
    // A new filter starts on the first column, with "contains" and an empty value.
    EXPECT_EQ(grid.filters()[0], (ResultGridModel::Filter{{}, "n", ResultGridModel::Operator::contains, ""}));
    // contains with no value shows nothing until a value is typed.
    EXPECT_TRUE(grid.shownPositions().empty());

    auto* chip = grid.findChild<ResultGridFilterChip*>("filterChip");
    ASSERT_NE(chip, nullptr);
    chip->columnPicker()->setCurrentIndex(1);
    chip->valueField()->setText("r1");
    // QLineEdit emits textEdited only for edits by the user, not for setText(), so the test emits
    // it by hand after setting the text.
    emit chip->valueField()->textEdited("r1");
    EXPECT_EQ(grid.filters()[0], (ResultGridModel::Filter{{}, "s", ResultGridModel::Operator::contains, "r1"}));
    // The texts run from "r0" to "r9", so "r1" is found in row 1 alone.
    EXPECT_EQ(grid.shownPositions(), (std::vector<int>{1}));

    chip->operatorPicker()->setCurrentIndex(7);
    EXPECT_EQ(grid.filters()[0].op, ResultGridModel::Operator::isEmpty);
    // isHidden() tells whether the field itself was hidden. isVisible() would be of no use here,
    // because the grid is never shown and so none of its children is visible.
    EXPECT_TRUE(chip->valueField()->isHidden());
    chip->operatorPicker()->setCurrentIndex(1);
    EXPECT_FALSE(chip->valueField()->isHidden());
    // An operator without a value hides the field but keeps its text, so switching back to one
    // that needs a value restores what was typed.
    EXPECT_EQ(chip->valueField()->text(), "r1");

    chip->findChild<QToolButton*>("removeFilter")->click();
    EXPECT_TRUE(grid.filters().empty());
    EXPECT_EQ(grid.shownPositions().size(), 10u);

    // A result without columns offers nothing to filter by: the button is disabled, and
    // addFilter() called directly adds nothing either.
    ResultGrid empty(ResultGridModel::make("none", "[]", "[]", 0), 150, pasteboard);
    EXPECT_FALSE(empty.filterButton()->isEnabled());
    empty.addFilter();
    EXPECT_TRUE(empty.filters().empty());
}

TEST(ResultGridTest, CountLines)
{
    test::RecordingPasteboard pasteboard;
    const ResultGrid one(ResultGridModel::make("one", "[]", R"([{"a": 1}])", 0), 150, pasteboard);
    // The model was made with a count of 0 but holds one row. The line goes by the row it holds
    // and does not speak of a partial result.
    EXPECT_EQ(one.countLine(1), "1 row");
    const ResultGrid none(ResultGridModel::make("none", "[]", "[]", 0), 150, pasteboard);
    EXPECT_EQ(none.countLine(0), "0 rows");
    ResultGrid partial(tenRows(5000), 150, pasteboard);
    partial.click(0, Qt::NoModifier);
    partial.click(2, Qt::ShiftModifier);
    // countLine() takes the number of shown rows from its caller, so 2 gives "2 of 10" with no
    // filter set. The label passes the real number, 10, and then drops the "of" part. The
    // Shift-click from 0 to 2 accounts for the three selected.
    EXPECT_EQ(partial.countLine(2), "2 of 10 rows · the first 10 of 5,000; sorting and filtering apply to these · 3 selected");
    EXPECT_EQ(partial.countLabel()->text(),
              "10 rows · the first 10 of 5,000; sorting and filtering apply to these · 3 selected");
}

// Alignment follows the column's declared type: numbers to the right, the rest to the left. A
// value absent from its row shows as a dash and has no tooltip.
TEST(ResultGridTest, CellsShowDashesAndAlignNumbers)
{
    test::RecordingPasteboard pasteboard;
    const ResultGrid grid(ResultGridModel::make("r", R"([{"name": "n", "type": "number"}, {"name": "s"}])",
                                                R"([{"n": 2.5}, {"s": "x"}])", 0),
                          150, pasteboard);
    const QAbstractItemModel* model = grid.table()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), "2.5");
    EXPECT_TRUE(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight));
    EXPECT_EQ(model->index(0, 1).data().toString(), "\u2014");
    EXPECT_FALSE(model->index(0, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model->index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignLeft));

    // Outside text that looks like markup shows as written, in the cell and its tooltip.
    const ResultGrid markup(ResultGridModel::make("r", "[]", R"([{"s": "<img src=\"file:///etc/x\">"}])", 0), 150,
                            pasteboard);
    // The schema is empty, so the column "s" comes from the row itself.
    const QModelIndex cell = markup.table()->model()->index(0, 0);
    EXPECT_EQ(cell.data().toString(), R"(<img src="file:///etc/x">)");
    // Qt draws a tooltip as rich text when its text looks like markup, so the tooltip has to carry
    // the text escaped. The cell hands out the plain text unchanged.
    EXPECT_FALSE(cell.data(Qt::ToolTipRole).toString().contains("<img"));
    EXPECT_TRUE(cell.data(Qt::ToolTipRole).toString().contains("&lt;img"));
}

// Uses the real clipboard, because a recording one cannot show under which MIME types the text is
// offered: once as plain text, once as tab-separated values.
TEST(ResultGridTest, SystemPasteboardCarriesTabSeparatedValues)
{
    Pasteboard::general().setContents(PasteboardContents{"a\tb", std::nullopt, "a\tb"});
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "a\tb");
    EXPECT_EQ(data->data("text/tab-separated-values"), "a\tb");
}

// A stored result of the demo's shape: dates, numbers and texts, a preview shorter than the count.
NotebookResultRow resultRow(const char* ref, qint64 rowCount = 12345)
{
    // Four preview rows stand against a count of 12345 by default; a test that wants a complete
    // result passes 4. The ref is what tells results of one cell apart.
    NotebookResultRow row;
    row.executionId = QStringLiteral("ex-1");
    row.cellId = QStringLiteral("cell-1");
    row.ref = QString::fromUtf8(ref);
    row.schema = QStringLiteral(R"([{"name": "month", "type": "date"}, {"name": "sales", "type": "number"}, {"name": "region", "type": "string"}])");
    // In this raw string \t stays two characters and becomes a tab only when the JSON is parsed.
    // The third row has a null among its numbers.
    row.previewRows = QStringLiteral(R"([{"month": "2024-01-01", "sales": 1200.5, "region": "north"},
        {"month": "2024-02-01", "sales": 980, "region": "south\twest"}, {"month": "2024-03-01", "sales": null, "region": "east"},
        {"month": "2024-04-01", "sales": 1430, "region": "north"}])");
    row.rowCount = rowCount;
    return row;
}

// Stands in for the notebook and keeps each request in the order it came. The callbacks hold a
// pointer to this object, so it must outlive the sheet that uses them and must not be moved
// meanwhile; the tests declare it before the sheet.
struct RecordedActions {
    std::vector<std::pair<QString, QString>> charts;
    std::vector<std::pair<QString, QString>> exports;

    NotebookActions actions(bool exporting = true)
    {
        NotebookActions made;
        made.insertChart = [this](const QString& cell, const QString& chartDefinition) { charts.emplace_back(cell, chartDefinition); };
        // Leaving exportResult unset is how a notebook says that it cannot export, and the sheet
        // then hides its export menu.
        if (exporting)
            made.exportResult = [this](const NotebookResultRow& row, const QString& format) {
                exports.emplace_back(row.ref, format);
            };
        return made;
    }
};

// The actions are given here, yet export and chart stay hidden, because there is no result for
// them to act on.
TEST(ResultGridSheetTest, EmptyResultsShowNoResult)
{
    test::RecordingPasteboard pasteboard;
    RecordedActions recorded;
    ResultGridSheet sheet("cell-1", {}, recorded.actions(), pasteboard);
    EXPECT_EQ(sheet.selectedRef(), "");
    EXPECT_EQ(sheet.grid(), nullptr);
    EXPECT_NE(sheet.findChild<QWidget*>("noResult"), nullptr);
    EXPECT_TRUE(sheet.exportMenu()->isHidden());
    EXPECT_TRUE(sheet.chartButton()->isHidden());
    sheet.show();
    sheet.doneButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// A single result is named by a label; two or more bring the picker instead. Changing the result
// builds a new grid, so sort and selection do not carry over, even on returning to a result seen
// before.
TEST(ResultGridSheetTest, ChoosesResultsAndStartsEachGridAfresh)
{
    test::RecordingPasteboard pasteboard;
    ResultGridSheet one("cell-1", {resultRow("only")}, std::nullopt, pasteboard);
    EXPECT_FALSE(one.refLabel()->isHidden());
    EXPECT_EQ(one.refLabel()->text(), "only");
    EXPECT_TRUE(one.picker()->isHidden());
    // Without the notebook's actions only the chooser and "Done" remain.
    EXPECT_TRUE(one.exportMenu()->isHidden());
    EXPECT_TRUE(one.chartButton()->isHidden());

    ResultGridSheet two("cell-1", {resultRow("first"), resultRow("second", 4)}, std::nullopt, pasteboard);
    EXPECT_TRUE(two.refLabel()->isHidden());
    EXPECT_EQ(two.picker()->currentText(), "first");
    two.grid()->toggleSort("sales");
    two.grid()->click(1, Qt::NoModifier);
    // QComboBox emits activated only when the user makes a choice, so the signal is emitted
    // directly to stand for one.
    emit two.picker()->activated(1);
    EXPECT_EQ(two.selectedRef(), "second");
    EXPECT_EQ(two.grid()->model().ref, "second");
    emit two.picker()->activated(0);
    EXPECT_EQ(two.grid()->sort(), std::nullopt);
    EXPECT_TRUE(two.grid()->selection().empty());

    // Results replaced under the sheet without its ref: the empty state.
    two.setResults({resultRow("third")});
    // The chosen ref "first" is gone and the sheet does not fall back to "third", even though that
    // is the only result left.
    EXPECT_EQ(two.grid(), nullptr);
    EXPECT_EQ(two.selectedModel(), std::nullopt);
}

// The cell's row refreshes its results often with the same rows: the grid and what the user made
// in it stay, down to the focus of a filter value being typed; other rows give a new grid.
TEST(ResultGridSheetTest, ARefreshWithTheSameResultKeepsTheGrid)
{
    test::RecordingPasteboard pasteboard;
    ResultGridSheet sheet("cell-1", {resultRow("first"), resultRow("second", 4)}, std::nullopt, pasteboard);
    sheet.show();
    // Keyboard focus belongs to the active window, so without this the value field could not be
    // relied on to hold it for the check below.
    QApplication::setActiveWindow(&sheet);
    ResultGrid* grid = sheet.grid();
    grid->toggleSort("sales");
    grid->addFilter();
    auto* chip = grid->findChild<ResultGridFilterChip*>("filterChip");
    ASSERT_NE(chip, nullptr);
    chip->valueField()->setFocus();
    chip->valueField()->setText("2024");
    emit chip->valueField()->textEdited("2024");
    // Copies, not references, so that the comparison after the refresh is with the state from
    // before it.
    const std::optional<ResultGridModel::Sort> sort = grid->sort();
    const std::vector<ResultGridModel::Filter> filters = grid->filters();

    sheet.setResults({resultRow("first"), resultRow("second", 4)});
    ASSERT_NE(sheet.grid(), nullptr);
    // Comparing pointers shows that the very same widget stayed, not a new one with its state
    // copied over.
    EXPECT_EQ(sheet.grid(), grid);
    EXPECT_EQ(sheet.grid()->sort(), sort);
    EXPECT_EQ(sheet.grid()->filters(), filters);
    auto* kept = sheet.grid()->findChild<ResultGridFilterChip*>("filterChip");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->valueField()->text(), "2024");
    EXPECT_EQ(QApplication::focusWidget(), kept->valueField());

    // The preview rows are the same as before; only the count changed, from 12345 to 7. That is
    // enough to make it another result, and the grid starts afresh.
    sheet.setResults({resultRow("first", 7), resultRow("second", 4)});
    ASSERT_NE(sheet.grid(), nullptr);
    EXPECT_EQ(sheet.grid()->model().rowCount, 7);
    EXPECT_EQ(sheet.grid()->sort(), std::nullopt);
    EXPECT_TRUE(sheet.grid()->filters().empty());
}

// The table scrolls on both axes, with a bar only on an axis with something to scroll.
TEST(ResultGridSheetTest, ScrollBarsShowOnlyWhereTheResultOverflows)
{
    test::RecordingPasteboard pasteboard;
    // Seven columns of 150 are wider than the smallest sheet.
    NotebookResultRow wide = resultRow("wide");
    wide.schema = QStringLiteral(R"([{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}, {"name": "e"},
        {"name": "f"}, {"name": "g"}])");
    wide.previewRows = QStringLiteral(R"([{"a": "1"}])");
    struct Case {
        const char* name;
        NotebookResultRow result;
        QSize size;
        bool vertical;
        bool horizontal;
    };
    const Case cases[] = {
        {"four rows of three columns fit", resultRow("weekly"), {900, 640}, false, false},
        {"too low for the rows", resultRow("weekly"), {900, 180}, true, false},
        {"too narrow for the columns", wide, {760, 640}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultGridSheet sheet("cell-1", {c.result}, std::nullopt, pasteboard);
        // Lifts the sheet's own minimum size, which could otherwise keep it from becoming as low
        // as the 180 one case asks for.
        sheet.setMinimumSize(0, 0);
        sheet.resize(c.size);
        sheet.show();
        ResultGridTable* table = sheet.grid()->table();
        // The bars are settled by layout, which may come after show() returns, so the test waits
        // until the viewport has a height.
        ASSERT_TRUE(test::waitUntil([&] { return table->isVisible() && table->viewport()->height() > 0; }));
        // Each case checks both bars, so overflow on one axis must not bring up the bar of the
        // other.
        EXPECT_EQ(table->verticalScrollBar()->isVisibleTo(&sheet), c.vertical);
        EXPECT_EQ(table->horizontalScrollBar()->isVisibleTo(&sheet), c.horizontal);
    }
}

// The pickers show no title, yet assistive technology reads each by its title: on Linux a combo box
// is named by its choice and titled by the label that names it.
TEST(ResultGridSheetTest, PickersAreReadByTheirHiddenTitles)
{
    test::RecordingPasteboard pasteboard;
    ResultGridSheet sheet("cell-1", {resultRow("first"), resultRow("second", 4)}, std::nullopt, pasteboard);
    sheet.grid()->addFilter();
    auto* chip = sheet.grid()->findChild<ResultGridFilterChip*>("filterChip");
    ASSERT_NE(chip, nullptr);
    sheet.show();
    const std::pair<QComboBox*, const char*> pickers[] = {
        {sheet.picker(), "Result"}, {chip->columnPicker(), "Column"}, {chip->operatorPicker(), "Operator"}};
    for (const auto& [picker, title] : pickers) {
        SCOPED_TRACE(title);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(picker);
        ASSERT_NE(read, nullptr);
        // The current choice is read as the value, apart from the title, so a listener hears both
        // what the picker is for and what it is set to.
        EXPECT_EQ(read->text(QAccessible::Value), picker->currentText());
        QStringList titles;
        for (const auto& [label, relation] : read->relations(QAccessible::Label)) {
            titles << label->text(QAccessible::Name);
            EXPECT_TRUE(label->state().invisible) << "the title is not shown";
        }
        // Compares the whole list, so a picker with no label or with a second one fails too.
        EXPECT_EQ(titles, QStringList{QLatin1String(title)});
    }
}

TEST(ResultGridSheetTest, ExportsAndChartsThroughTheNotebook)
{
    // The tooltip groups the digits of the count by the default locale; fixing it gives "12,345"
    // on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::RecordingPasteboard pasteboard;
    RecordedActions recorded;
    ResultGridSheet sheet("cell-1", {resultRow("sales")}, recorded.actions(), pasteboard);
    EXPECT_FALSE(sheet.exportMenu()->isHidden());
    // The number is the full count of the stored result, not the four rows of the preview.
    EXPECT_EQ(sheet.exportMenu()->toolTip(), "Save all 12,345 rows of sales");
    const QList<QAction*> items = sheet.exportMenu()->menu()->actions();
    // Stops the test here if the menu has another size, since the items are reached by index
    // below.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "CSV…");
    items[0]->trigger();
    items[1]->trigger();
    EXPECT_EQ(recorded.exports,
              (std::vector<std::pair<QString, QString>>{{"sales", "csv"}, {"sales", "parquet"}}));

    sheet.show();
    EXPECT_EQ(sheet.chartButton()->toolTip(), "Add a chart cell below this one that draws sales");
    // Charting hands the definition to the notebook together with the cell it belongs to, and
    // closes the sheet as accepted.
    sheet.chartButton()->click();
    ASSERT_EQ(recorded.charts.size(), 1u);
    EXPECT_EQ(recorded.charts[0].first, "cell-1");
    // Looks only for the chart kind and the date column, so the rest of the definition may change
    // without breaking the test.
    EXPECT_TRUE(recorded.charts[0].second.contains("\"line\""));
    EXPECT_TRUE(recorded.charts[0].second.contains("\"month\""));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    // Charting without an export: the menu goes, the button stays.
    RecordedActions chartingOnly;
    ResultGridSheet noExport("cell-1", {resultRow("sales")}, chartingOnly.actions(false), pasteboard);
    EXPECT_TRUE(noExport.exportMenu()->isHidden());
    EXPECT_FALSE(noExport.chartButton()->isHidden());
}

TEST(ResultGridSheetTest, Screenshots)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::RecordingPasteboard pasteboard;
    RecordedActions recorded;
    for (const bool dark : {false, true}) {
        // The override is shared by the whole process, so it is cleared after the loop; otherwise
        // later tests would run in the dark appearance.
        Appearance::shared().setOverride(dark);
        ResultGridSheet sheet("cell-1", {resultRow("monthly_sales"), resultRow("by_region", 4)}, recorded.actions(),
                              pasteboard);
        sheet.resize(900, 640);
        sheet.grid()->toggleSort("sales");
        sheet.grid()->addFilter();
        QLineEdit* value = sheet.grid()->findChild<ResultGridFilterChip*>("filterChip")->valueField();
        // The new filter is on the first column, month. All four preview dates begin with 2024, so
        // the picture shows a chip in use with no row lost.
        value->setText("2024");
        emit value->textEdited("2024");
        // Comes after the sort, because sorting would empty the selection and the picture would
        // show no selected row.
        sheet.grid()->click(1, Qt::NoModifier);
        sheet.show();
        // Lets pending layout and paint events run, so that the picture is taken of a finished
        // sheet.
        QApplication::processEvents();
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(sheet, dark ? "result-sheet-dark" : "result-sheet-light")));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
