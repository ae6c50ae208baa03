// A code cell's block view (header, source, outputs, folding) and the run gutter beside it.

#include "notebooks/views/CodeCellView.h"
#include "notebooks/views/RunGutter.h"

#include "charts/ResultGridModel.h"
#include "charts/views/ResultGridSheet.h"
#include "notebooks/ScreenshotPage.h"
#include "notebooks/views/NotebookOutputView.h"
#include "notebooks/views/NotebookRunButton.h"
#include "notebooks/views/ValidityBadge.h"
#include "support/EqualDigitsChecks.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/PlainButton.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using RunState = CodeCellBlock::RunState;
using Kind = NotebookOutputItem::Kind;
using Collapse = std::optional<QString>;

// Builds cell blocks with small helpers, hands them to the cell view or the gutter, and checks the
// labels, buttons and callbacks that result. Clicks are observed through CollapseLog, whose
// callbacks append the ids and collapse values they receive. Those callbacks hold a plain pointer
// to the log, so it has to stay alive and in place for as long as an action can fire. The gutter
// tests share a fixture that fixes the locale and supplies a test clock. The last test reads one
// cell's outputs from notebook rows and takes light and dark screenshots.
struct CollapseLog {
    std::vector<std::pair<QString, Collapse>> sent;
    QStringList runs;

    NotebookActions actions()
    {
        NotebookActions actions;
        actions.run = [this](const QString& id) { runs << id; };
        actions.collapse = [this](const QString& id, const Collapse& value) { sent.emplace_back(id, value); };
        // The run button test relies on this kind: it expects the tooltip about running on this
        // computer and a click that reaches the run callback.
        actions.runGate.kind = NotebookRunGate::Kind::ready;
        return actions;
    }
};

NotebookOutputItem textOutput(qint64 id, const QString& text)
{
    return NotebookOutputItem{id, Kind{Kind::Text{text}}, false};
}

// The defaults give a finished cell with execution count 3 and no outputs. The id matters to the
// callers, which compare the logged ids with "cell-1".
CodeCellBlock cellOf(RunState state = RunState{RunState::Finished{"ok", 3}}, std::vector<NotebookOutputItem> outputs = {})
{
    CodeCellBlock cell;
    cell.cellId = QStringLiteral("cell-1");
    cell.language = QStringLiteral("python");
    cell.body = QStringLiteral("x = 1\nprint(x)");
    cell.state = std::move(state);
    cell.outputs = std::move(outputs);
    return cell;
}

// Two outputs, so that the hidden-outputs text starts in the plural; a caller pops one to reach
// the singular and clears the list to reach none.
CodeCellBlock foldedCell(bool code, bool outputs)
{
    CodeCellBlock cell = cellOf(RunState{RunState::Finished{"ok", 3}}, {textOutput(1, "a"), textOutput(2, "b")});
    cell.inputCollapsed = code;
    cell.outputCollapsed = outputs;
    return cell;
}

// Keeps the order of the actions, so comparing the result checks the menu's order as well as its
// wording.
QStringList titles(const QList<QAction*>& items)
{
    QStringList result;
    for (QAction* item : items)
        result << item->text();
    return result;
}

TEST(CodeCellViewTest, TitleAndHiddenLines)
{
    // The hidden count is the number of newlines plus one: "a\nb\n" has two newlines and gives 3,
    // and an empty body still gives 1. The wording stays "lines" even for 1. Without a name the
    // title is the language alone, which leaves it empty when the language is empty too.
    const struct {
        std::optional<QString> name;
        QString language, body, title, hidden;
    } cases[] = {
        {"load", "python", "a\nb", "#load · python", "2 lines hidden"},
        {std::nullopt, "python", "a\nb\n", "python", "3 lines hidden"},
        {std::nullopt, "", "", "", "1 lines hidden"},
        {"<b>a&b</b>", "sql", "x", "#<b>a&b</b> · sql", "1 lines hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        CodeCellBlock cell = cellOf();
        cell.name = c.name;
        cell.language = c.language;
        cell.body = c.body;
        CodeCellView shown(cell, std::nullopt);
        EXPECT_EQ(shown.titleLabel()->text(), c.title);
        // With automatic text detection a QLabel could render the "<b>a&b</b>" name as bold text;
        // plain text keeps the tags and the ampersand as typed.
        EXPECT_EQ(shown.titleLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(shown.hiddenLinesLabel(), nullptr);
        EXPECT_TRUE(shown.source());
        EXPECT_EQ(shown.codeToggle()->toolTip(), QStringLiteral("Hide the code"));

        cell.inputCollapsed = true;
        CodeCellView folded(cell, std::nullopt);
        ASSERT_TRUE(folded.hiddenLinesLabel());
        EXPECT_EQ(folded.hiddenLinesLabel()->text(), c.hidden);
        // Folded code has no source widget at all, rather than a hidden one, so callers of
        // source() must expect null.
        EXPECT_EQ(folded.source(), nullptr);
        EXPECT_EQ(folded.codeToggle()->toolTip(), QStringLiteral("Show the code"));
        EXPECT_EQ(folded.codeToggle()->accessibleName(), QStringLiteral("Show the code"));
    }
}

TEST(CodeCellViewTest, BadgeOnlyWithOutputsAndStaleOutputsDimmed)
{
    // Only the last three values put up a badge; none and current both leave badge() null.
    const struct {
        OutputValidity validity;
        std::optional<QString> badge;
    } cases[] = {
        {OutputValidity::none, std::nullopt},
        {OutputValidity::current, std::nullopt},
        {OutputValidity::mayBeOutOfDate, "may be out of date"},
        {OutputValidity::stale, "stale"},
        {OutputValidity::previousSession, "from a previous session"},
    };
    for (const auto& c : cases) {
        CodeCellBlock cell = cellOf(RunState{RunState::Finished{"ok", 3}}, {textOutput(1, "a"), textOutput(2, "b")});
        cell.validity = c.validity;
        CodeCellView view(cell, std::nullopt);
        EXPECT_EQ(view.badge() ? std::optional(view.badge()->text()) : std::nullopt, c.badge);
        // Stops the test here if outputs are missing, since the loop below would pass without
        // checking anything on an empty list.
        ASSERT_EQ(view.outputViews().size(), 2u);
        for (NotebookOutputView* output : view.outputViews()) {
            auto* dim = qobject_cast<QGraphicsOpacityEffect*>(output->graphicsEffect());
            // A view without an opacity effect counts as fully opaque. Only stale dims its
            // outputs, to 0.6; the other two values that carry a badge leave them at 1.0.
            EXPECT_EQ(dim ? dim->opacity() : 1.0, c.validity == OutputValidity::stale ? 0.6 : 1.0);
        }

        // The validity stays as it was, so a cell marked stale loses its badge purely because it
        // has no outputs left to judge.
        cell.outputs.clear();
        CodeCellView empty(cell, std::nullopt);
        EXPECT_EQ(empty.badge(), nullptr);
        EXPECT_TRUE(empty.outputViews().empty());
    }
}

TEST(CodeCellViewTest, FoldingSendsTheNewCollapseValue)
{
    using Change = CodeCellView::CollapseChange;
    // The value sent describes both folds after the change: "input" for code alone, "output" for
    // outputs alone, "both", or nullopt for neither. With outputs already folded, toggleCode folds
    // the code too and sends "both"; with both folded it unfolds the code and leaves "output".
    const struct {
        bool code, outputs;
        Change change;
        Collapse sent;
    } cases[] = {
        {false, false, Change::toggleCode, "input"},  {false, true, Change::toggleCode, "both"},
        {true, true, Change::toggleCode, "output"},   {true, false, Change::toggleCode, std::nullopt},
        {false, false, Change::toggleOutputs, "output"}, {true, false, Change::toggleOutputs, "both"},
        {true, true, Change::showBoth, std::nullopt}, {false, true, Change::showBoth, std::nullopt},
    };
    for (const auto& c : cases) {
        CollapseLog log;
        CodeCellView::changeCollapse(foldedCell(c.code, c.outputs), log.actions(), c.change);
        // One change must send one value; stopping on any other count also keeps the reads of
        // sent[0] in range.
        ASSERT_EQ(log.sent.size(), 1u);
        EXPECT_EQ(log.sent[0].first, QStringLiteral("cell-1"));
        EXPECT_EQ(log.sent[0].second, c.sent) << c.code << c.outputs << int(c.change);
    }

    // The header's toggle and the hidden-outputs button send theirs; the view keeps its flags.
    CollapseLog log;
    CodeCellView view(foldedCell(false, true), log.actions());
    ASSERT_TRUE(view.hiddenOutputsButton());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("hiddenOutputsText"))->text(), QStringLiteral("2 outputs hidden"));
    EXPECT_TRUE(view.outputViews().empty());
    view.codeToggle()->click();
    view.hiddenOutputsButton()->click();
    // Both values are worked out from the block the view was given, with code shown and outputs
    // hidden. The first click therefore asks for "both", and the second still asks for nullopt, as
    // though the first had not happened. The folds change on screen only once a newer block
    // arrives.
    EXPECT_EQ(log.sent, (std::vector<std::pair<QString, Collapse>>{{"cell-1", "both"}, {"cell-1", std::nullopt}}));
    EXPECT_TRUE(view.source());

    CodeCellBlock one = foldedCell(false, true);
    one.outputs.pop_back();
    // The temporary view lives until the end of the statement, which is long enough to read its
    // label.
    EXPECT_EQ(CodeCellView(one, std::nullopt).findChild<QLabel*>(QStringLiteral("hiddenOutputsText"))->text(),
              QStringLiteral("1 output hidden"));
    one.outputs.clear();
    // The block still says its outputs are collapsed, but with none to hide there is no button, so
    // the flag alone does not bring it up.
    EXPECT_EQ(CodeCellView(one, std::nullopt).hiddenOutputsButton(), nullptr);

    // Outside a notebook the controls do nothing.
    CodeCellView outside(foldedCell(false, true), std::nullopt);
    // Nothing is compared here: the controls exist without any actions, and the test passes if the
    // clicks run through without calling an absent callback.
    outside.codeToggle()->click();
    outside.hiddenOutputsButton()->click();
}

TEST(CodeCellViewTest, CollapseMenuItems)
{
    QObject owner;
    // "Show both" is offered only when at least one part is folded, so this menu has two items and
    // the next two have three.
    EXPECT_EQ(titles(CodeCellView::collapseMenuItems(foldedCell(false, false), std::nullopt, &owner)),
              (QStringList{"Collapse code", "Collapse output"}));
    EXPECT_EQ(titles(CodeCellView::collapseMenuItems(foldedCell(true, false), std::nullopt, &owner)),
              (QStringList{"Show code", "Collapse output", "Show both"}));
    EXPECT_EQ(titles(CodeCellView::collapseMenuItems(foldedCell(true, true), std::nullopt, &owner)),
              (QStringList{"Show code", "Show output", "Show both"}));

    CollapseLog log;
    const QList<QAction*> items = CodeCellView::collapseMenuItems(foldedCell(true, false), log.actions(), &owner);
    for (QAction* item : items)
        item->trigger();
    // All three items start from the same block, code folded and outputs shown, because triggering
    // one does not alter it. "Show code" leaves nothing folded and sends nullopt, "Collapse
    // output" adds to the folded code and sends "both", and "Show both" sends nullopt again.
    EXPECT_EQ(log.sent, (std::vector<std::pair<QString, Collapse>>{
                            {"cell-1", std::nullopt}, {"cell-1", "both"}, {"cell-1", std::nullopt}}));
    // The items are built without a notebook too, and triggering them then has to be harmless.
    for (QAction* item : CodeCellView::collapseMenuItems(foldedCell(true, false), std::nullopt, &owner))
        item->trigger();
}

TEST(CodeCellViewTest, RunButtonOnlyInANotebookForARunnableCell)
{
    // A cell that has failed or has never run can be started; one that is queued, running or not
    // runnable gets no button.
    const struct {
        RunState state;
        bool shown;
    } cases[] = {
        {RunState{RunState::Finished{"error", std::nullopt}}, true}, {RunState{RunState::NeverRun{}}, true},
        {RunState{RunState::Queued{}}, false}, {RunState{RunState::Running{}}, false},
        {RunState{RunState::NotRunnable{}}, false},
    };
    for (const auto& c : cases) {
        CollapseLog log;
        CodeCellView view(cellOf(c.state), log.actions());
        // Asserted rather than expected, because the lines below dereference the button whenever
        // it should be shown.
        ASSERT_EQ(view.runButton() != nullptr, c.shown);
        // Without notebook actions the button is missing in all five states, the runnable ones
        // included.
        EXPECT_EQ(CodeCellView(cellOf(c.state), std::nullopt).runButton(), nullptr);
        if (!c.shown)
            continue;
        EXPECT_EQ(view.runButton()->accessibleName(), QStringLiteral("Run cell"));
        EXPECT_TRUE(view.runButton()->toolTip().contains(QStringLiteral("Run this cell on this computer")));
        view.runButton()->click();
        EXPECT_EQ(log.runs, QStringList{"cell-1"});
    }
}

TEST(CodeCellViewTest, LongSourceLinesScrollSidewaysBelowTheWholeCode)
{
    CodeCellBlock cell = cellOf();
    // The long line sits between two short ones, so the code is far wider than the 300 pixel view
    // while its last line is short and could end up under a scroll bar.
    cell.body = QStringLiteral("short\n") + QString(400, u'x') + QStringLiteral("\nlast");
    CodeCellView view(cell, std::nullopt);
    // heightForWidth gives -1 when the widget's height does not depend on its width, and the size
    // hint is used then.
    view.resize(300, view.heightForWidth(300) > 0 ? view.heightForWidth(300) : view.sizeHint().height());
    view.show();
    // Lets the pending layout and show events run, so that the widths, heights and scroll bar
    // visibility read below are settled.
    QApplication::processEvents();
    auto* text = view.source()->findChild<QWidget*>(QStringLiteral("codeCellSourceText"));
    ASSERT_TRUE(text);
    // The text widget keeps its full width instead of wrapping to the view, which is what gives
    // the scroll area something to scroll.
    EXPECT_GT(text->width(), 300);
    auto* scroll = view.source()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    // The scroll bar sits under the code, not over its last line.
    EXPECT_GE(scroll->viewport()->height(), text->height() + 24);
}

TEST(CodeCellViewTest, SetCellDrawsTheNewerBlock)
{
    CodeCellView view(foldedCell(false, false), std::nullopt);
    EXPECT_EQ(view.outputViews().size(), 2u);
    view.setCell(foldedCell(true, true));
    EXPECT_EQ(view.source(), nullptr);
    EXPECT_TRUE(view.hiddenOutputsButton());
    EXPECT_TRUE(view.outputViews().empty());
    // Counts what is left after the swap. No events are processed in between, so buttons of the
    // earlier block that were merely queued for deletion would still be found and raise the
    // number.
    EXPECT_EQ(view.findChildren<PlainButton*>().size(), 2);
}

class RunGutterTest : public ::testing::Test {
protected:
    // The default locale is shared by the whole process. The row counts need US grouping, as in
    // "1,234 rows", so it is set before each gutter test and put back to the system's afterwards.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Start times are computed from this clock and the gutter is given the same one, so elapsed
    // times come out as exact texts.
    test::TestClock clock;
};

TEST_F(RunGutterTest, ExecutionLabelAndStatusLine)
{
    const Timestamp now = clock.now();
    // The label shows the execution count in brackets, "[ ]" when there is none, "[*]" while
    // queued or running, and nothing for a cell that cannot run. A duration is shown only for a
    // run that ended "ok": the error row carries 1.0 and still reads "error".
    const struct {
        RunState state;
        std::optional<double> duration;
        // Used by the running rows alone. A start 2500 ms ago reads "2.5 s", a start five seconds
        // in the future is held at "0 ms", and an unknown start falls back to the word "running".
        std::optional<Timestamp> since;
        const char* label;
        const char* status;
        // A function rather than a colour, so the palette is asked when the comparison is made.
        QColor (*colour)();
    } cases[] = {
        {RunState{RunState::Finished{"ok", 7}}, 0.25, {}, "[7]", "250 ms", Palette::secondaryLabel},
        {RunState{RunState::Finished{"ok", std::nullopt}}, {}, {}, "[ ]", "done", Palette::secondaryLabel},
        {RunState{RunState::Finished{"error", 2}}, 1.0, {}, "[2]", "error", Palette::red},
        {RunState{RunState::Finished{"interrupted", 2}}, {}, {}, "[2]", "interrupted", Palette::orange},
        {RunState{RunState::Finished{"cancelled", 2}}, {}, {}, "[2]", "cancelled", Palette::secondaryLabel},
        {RunState{RunState::NeverRun{}}, {}, {}, "[ ]", "", Palette::secondaryLabel},
        {RunState{RunState::NotRunnable{}}, {}, {}, "", "display", Palette::secondaryLabel},
        {RunState{RunState::Queued{}}, {}, {}, "[*]", "queued", Palette::secondaryLabel},
        {RunState{RunState::Running{}}, {}, {}, "[*]", "running", Palette::accent},
        {RunState{RunState::Running{}}, {}, now - std::chrono::milliseconds(2500), "[*]", "2.5 s", Palette::accent},
        {RunState{RunState::Running{}}, {}, now + std::chrono::seconds(5), "[*]", "0 ms", Palette::accent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        CodeCellBlock cell = cellOf(c.state);
        cell.duration = c.duration;
        cell.runningSince = c.since;
        RunGutter gutter(cell, std::nullopt, clock);
        EXPECT_EQ(gutter.executionLabel()->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(gutter.statusLabel()->text(), QString::fromLatin1(c.status));
        EXPECT_EQ(gutter.statusLabel()->palette().color(QPalette::WindowText), c.colour());
        // Ticking needs both a running state and a known start; without a start there is no
        // elapsed time to refresh.
        EXPECT_EQ(gutter.ticking(), std::holds_alternative<RunState::Running>(c.state.value) && c.since.has_value());
    }
}

TEST_F(RunGutterTest, DurationTexts)
{
    const struct {
        // The unit is chosen before rounding. 0.9996 is below one second, so it stays in
        // milliseconds and rounds to "1000 ms"; 59.96 is below a minute and becomes "60.0 s". From
        // 60 on, the total is rounded to whole seconds first and then split: 3599.6 becomes 3600,
        // or 60 minutes and 00 seconds, with no hours. Negative values and NaN give "0 ms".
        // Infinity is capped at 10^15 seconds, which is 16666666666666 minutes and 40 seconds.
        double seconds;
        const char* text;
    } cases[] = {
        {0.0004, "0 ms"},     {0.2504, "250 ms"},   {0.9996, "1000 ms"},     {-3, "0 ms"},
        {1, "1.0 s"},         {59.96, "60.0 s"},    {60, "1 m 00 s"},        {125.4, "2 m 05 s"},
        {3599.6, "60 m 00 s"}, {std::nan(""), "0 ms"}, {-HUGE_VAL, "0 ms"},
        {HUGE_VAL, "16666666666666 m 40 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunGutter::durationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(RunGutterTest, RunningCellStopsTickingWhenItFinishes)
{
    CodeCellBlock cell = cellOf(RunState{RunState::Running{}});
    // 75 seconds splits into one minute and 15 seconds.
    cell.runningSince = clock.now() - std::chrono::seconds(75);
    RunGutter gutter(cell, std::nullopt, clock);
    EXPECT_TRUE(gutter.ticking());
    EXPECT_EQ(gutter.statusLabel()->text(), QStringLiteral("1 m 15 s"));
    test::expectEqualDigitsLabel(*gutter.statusLabel());
    // The same gutter takes the finished block, so setCell has to stop the ticking that the
    // running one started as well as replace the texts.
    gutter.setCell(cellOf(RunState{RunState::Finished{"ok", 4}}));
    EXPECT_FALSE(gutter.ticking());
    EXPECT_EQ(gutter.executionLabel()->text(), QStringLiteral("[4]"));
}

TEST_F(RunGutterTest, RowsButtonOpensTheResultsInAGrid)
{
    CodeCellBlock cell = cellOf();
    // A cell with no row count has no rows button, whatever else it holds.
    EXPECT_EQ(RunGutter(cell, std::nullopt, clock).rowsButton(), nullptr);

    cell.rowCount = 1234;
    // The count alone brings up the button, but there is no result to show yet, so it is present
    // and disabled.
    RunGutter empty(cell, std::nullopt, clock);
    ASSERT_TRUE(empty.rowsButton());
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("rowsText"))->text(), QStringLiteral("1,234 rows"));
    EXPECT_FALSE(empty.rowsButton()->isEnabled());
    EXPECT_EQ(empty.rowsButton()->toolTip(), QStringLiteral("Show the result in a grid"));

    cell.rowCount = 1;
    cell.results = {NotebookResultRow{"exec-1", "cell-1", "df", R"([{"name":"a","type":"integer"}])", 1, R"([{"a":1}])",
                                      std::nullopt, {}}};
    RunGutter gutter(cell, std::nullopt, clock);
    // A child widget reports itself visible only while its parents are shown, so the gutter goes
    // up before the sheet is checked.
    gutter.show();
    EXPECT_EQ(gutter.findChild<QLabel*>(QStringLiteral("rowsText"))->text(), QStringLiteral("1 row"));
    ASSERT_TRUE(gutter.rowsButton()->isEnabled());
    gutter.rowsButton()->click();
    ASSERT_TRUE(gutter.showsGrid());
    EXPECT_TRUE(gutter.gridSheet()->isVisible());
    EXPECT_EQ(gutter.gridSheet()->selectedRef(), QStringLiteral("df"));
    // Another click while the grid is open must not stack up a second sheet.
    gutter.rowsButton()->click();
    EXPECT_EQ(gutter.findChildren<ResultGridSheet*>().size(), 1);

    // A newer block reaches the open grid; closing the grid clears the state.
    cell.results[0].ref = QStringLiteral("renamed");
    gutter.setCell(cell);
    ASSERT_TRUE(gutter.showsGrid());
    // The sheet still has "df" selected, and the newer block only holds "renamed", so no model
    // matches. It stays open without one instead of closing or jumping to another result.
    EXPECT_FALSE(gutter.gridSheet()->selectedModel());
    gutter.gridSheet()->doneButton()->click();
    // A deletion requested with deleteLater waits for the event loop, which is not running here,
    // so the posted deletions are delivered by hand before the state is read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gutter.showsGrid());
}

QByteArray gradientPng()
{
    QImage image(320, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 120);
    gradient.setColorAt(0, QColor(184, 85, 32));
    gradient.setColorAt(1, QColor(40, 90, 160));
    painter.fillRect(image.rect(), gradient);
    // Painting has to be finished before the image is saved; the painter would otherwise still be
    // active on it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Streams fill in name and text, while the other kinds pass a data bundle; fields not set here,
// such as those of an error, keep their defaults.
NotebookOutputRow screenshotRow(qint64 index, const char* type, std::optional<QString> name, std::optional<QString> text,
                                std::optional<QString> data = std::nullopt)
{
    NotebookOutputRow row;
    row.index = index;
    row.outputType = QString::fromLatin1(type);
    row.name = std::move(name);
    row.text = std::move(text);
    row.data = std::move(data);
    return row;
}

// Every kind of output, read from rows as the notebook reads them.
std::vector<NotebookOutputItem> everyOutputKind()
{
    using Json = nlohmann::ordered_json;
    // Rows carry their bundles as JSON text, so each value is serialised. The ordered JSON type
    // keeps keys in the order written, where the default one would sort them.
    const auto bundle = [](const Json& value) { return QString::fromStdString(value.dump()); };
    Json table = Json::parse(R"({"schema": {"fields": [{"name": "city"}, {"name": "sales"}]},
        "data": [{"city": "Lyon", "sales": 120}, {"city": "Porto", "sales": 95}, {"city": "Turin", "sales": 143}]})");
    Json chart = Json::parse(R"({"mark": "bar", "data": {"values": [{"city": "Lyon", "sales": 120},
        {"city": "Porto", "sales": 95}, {"city": "Turin", "sales": 143}]},
        "encoding": {"x": {"field": "city", "type": "nominal"}, "y": {"field": "sales", "type": "quantitative"}}})");
    // One row for each kind, numbered from 0 in display order. The type "application/x-foo" stands
    // for one the notebook does not know; it must still yield an item, or the count checked by the
    // screenshot test would fall short.
    std::vector<NotebookOutputRow> rows{
        screenshotRow(0, "stream", "stdout", "loaded 3 cities\n"),
        screenshotRow(1, "stream", "stderr", "warning: sales for Porto are estimates\n"),
        screenshotRow(2, "execute_result", std::nullopt, std::nullopt,
                      bundle({{"text/plain", "\x1b[1;32mOK\x1b[0m  3 rows, \x1b[33m1 estimate\x1b[0m"}})),
        screenshotRow(3, "display_data", std::nullopt, std::nullopt,
                      bundle({{"text/markdown", "**Sales** by city, in *thousands*: Turin leads."}})),
        screenshotRow(4, "display_data", std::nullopt, std::nullopt,
                      bundle({{"application/vnd.dataresource+json", table}})),
        screenshotRow(5, "display_data", std::nullopt, std::nullopt, bundle({{"application/vnd.vegalite.v5+json", chart}})),
        screenshotRow(6, "display_data", std::nullopt, std::nullopt,
                      bundle({{"image/png", gradientPng().toBase64().toStdString()}})),
        screenshotRow(7, "display_data", std::nullopt, std::nullopt, bundle({{"application/x-foo", "?"}})),
    };
    NotebookOutputRow error = screenshotRow(8, "error", std::nullopt, std::nullopt);
    error.ename = QStringLiteral("KeyError");
    error.evalue = QStringLiteral("'Nice'");
    // The traceback is itself a JSON array held as text. The j delimiter is needed because the
    // text contains a closing parenthesis followed by a quote, which would end a plain raw string
    // early.
    error.traceback = QString::fromUtf8(R"j(["Traceback (most recent call last)", "KeyError: 'Nice'"])j");
    rows.push_back(error);
    return NotebookOutputItem::items(rows);
}

TEST(CodeCellScreenshotTest, CellWithEveryOutputKind)
{
    CodeCellBlock cell = cellOf(RunState{RunState::Finished{"ok", 12}});
    cell.name = QStringLiteral("sales");
    cell.body = QStringLiteral("import pandas as pd\nsales = pd.read_csv(\"sales.csv\")  # three cities\nsales.plot.bar()");
    cell.duration = 1.42;
    cell.rowCount = 3;
    cell.validity = OutputValidity::mayBeOutOfDate;
    cell.outputs = everyOutputKind();
    // Nine rows went in, so this stops the test if reading them dropped an output or merged the
    // two streams.
    ASSERT_EQ(cell.outputs.size(), 9u);
    // The log and clock are declared before the page, so they are destroyed after it and outlast
    // the widgets that use them.
    CollapseLog log;
    test::TestClock clock;

    QWidget page;
    QVBoxLayout* column = test::screenshotColumn(page);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The page owns both widgets. Top alignment keeps the gutter from stretching to the cell's
    // height, and the view's stretch of 1 gives it the remaining width.
    row->addWidget(new RunGutter(cell, log.actions(), clock, &page), 0, Qt::AlignTop);
    row->addWidget(new CodeCellView(cell, log.actions(), &page), 1);
    column->addLayout(row);
    page.resize(760, page.heightForWidth(760) > 0 ? page.heightForWidth(760) : page.sizeHint().height());
    page.show();
    QApplication::processEvents();
    // The first size is an estimate made before layout. Once the events have run, the size hint is
    // taken again so that the screenshot fits the laid-out content.
    page.resize(760, page.sizeHint().height());
    test::screenshotsLightAndDark(page, QStringLiteral("notebook-code-cell"));
}

} // namespace
} // namespace keldra
