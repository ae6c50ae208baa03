/*
 * Builds notebook snapshots in memory and checks what NotebookBlocks::blocks and
 * NotebookBlocks::renderState derive from them, with no database, network or window. The small
 * helpers make cell, execution and output rows, a test edits those rows, and then the snapshot is
 * converted again from scratch. The plain tests cover order, splitting and run state of cells. The
 * fixture tests share one snapshot holding a query cell and a chart cell that refers to it, and
 * change it step by step, so the checks within a test depend on the edits before them.
 */
#include "notebooks/NotebookBlocks.h"

#include <nlohmann/json.hpp>

#include <QLocale>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using RenderState = NotebookBlocks::ChartRenderState;
using RunState = CodeCellBlock::RunState;

// A base well past the epoch, so that times set a few seconds before or after it stay positive.
// The tests compare executions by their offsets from it.
const Timestamp blocksT0 = Timestamp{} + 2000000s;

// Makes a live cell at revision 1. Just python and sql cells come out executable; a test that
// needs another combination changes the field afterwards, as the "off" cell does.
NotebookCellRow blockCell(const char* id, const char* kind, QString source = {}, const char* orderKey = "a")
{
    NotebookCellRow cell;
    cell.id = QString::fromLatin1(id);
    cell.kind = QString::fromLatin1(kind);
    cell.orderKey = QString::fromLatin1(orderKey);
    cell.source = std::move(source);
    cell.executable = cell.kind == QLatin1String("python") || cell.kind == QLatin1String("sql");
    cell.revision = 1;
    return cell;
}

// Makes an execution at revision 1. With a finish time it began two seconds earlier, so one
// finished at blocksT0 + 2s began at blocksT0. Without a finish time the start stays unset too,
// and a test that needs one sets it by hand.
NotebookExecutionRow blockExecution(const char* id, const char* cellId, const char* status, std::optional<Timestamp> finished,
                                    const char* runId = "r0")
{
    NotebookExecutionRow execution;
    execution.id = QString::fromLatin1(id);
    execution.runId = QString::fromLatin1(runId);
    execution.cellId = QString::fromLatin1(cellId);
    execution.status = QString::fromLatin1(status);
    execution.revision = 1;
    execution.sessionId = QStringLiteral("s1");
    execution.finishedAt = finished;
    if (finished)
        execution.startedAt = *finished - 2s;
    return execution;
}

// Makes an output whose data is a JSON object with one media type as its key and the drawing as
// its value. Leaving out the revision drops that key altogether, and the drawing can then be tied
// to a chart just through its execution.
NotebookOutputRow drawingOutput(const char* executionId, const char* cellId, std::optional<qint64> revision = std::nullopt)
{
    nlohmann::ordered_json render{{"lightSVG", "<svg/>"}, {"width", 300}, {"height", 200}};
    if (revision)
        render["revision"] = *revision;
    NotebookOutputRow output;
    output.executionId = QString::fromLatin1(executionId);
    output.cellId = QString::fromLatin1(cellId);
    output.outputType = QStringLiteral("display_data");
    output.data = QString::fromStdString(nlohmann::ordered_json{{"application/vnd.keldra.chart-render+json", render}}.dump());
    return output;
}

QStringList blockIds(const std::vector<DocumentBlock>& blocks)
{
    QStringList ids;
    for (const DocumentBlock& block : blocks)
        ids.append(block.id);
    return ids;
}

// Returns a reference into the given vector, so the result dies with it or when it is assigned
// anew. The id must belong to a code cell, because the cast is dereferenced unchecked; an unknown
// id throws and fails the test.
const CodeCellBlock& codeCellOf(const std::vector<DocumentBlock>& blocks, const char* id)
{
    for (const DocumentBlock& block : blocks) {
        if (block.id == QLatin1String(id))
            return *block.as<CodeCellBlock>();
    }
    throw std::runtime_error("no such block");
}

// A point chart over a data name; drawn natively unless `transformed`.
QString pointChart(const char* name, bool transformed = false)
{
    nlohmann::ordered_json chart{{"data", {{"name", name}}},
                                 {"mark", "point"},
                                 {"encoding", {{"x", {{"field", "x"}, {"type", "quantitative"}}},
                                               {"y", {{"field", "y"}, {"type", "quantitative"}}}}}};
    // The filter makes the chart one that isn't drawn natively, which is what brings the Python
    // drawing states into play.
    if (transformed)
        chart["transform"] = nlohmann::ordered_json::array({{{"filter", "datum.x > 0"}}});
    return QString::fromStdString(chart.dump());
}

TEST(NotebookBlocksTest, CellsBecomeBlocksInOrder)
{
    EXPECT_TRUE(NotebookBlocks::blocks(NotebookSnapshot::empty()).empty());

    NotebookSnapshot snapshot;
    // The rows are listed out of order on purpose: the markdown cell comes first but has key "b",
    // behind the cells with key "a". Its source holds a heading, a paragraph, a math fence and a
    // python fence, which gives the four blocks md#0 to md#3.
    snapshot.cells = {blockCell("md", "markdown", "# Title\n\nSome text.\n\n```math\nx^2\n```\n\n```python\nprint(1)\n```\n", "b"),
                      blockCell("gone", "python", "x", "a"), blockCell("first", "math", "y", "a"),
                      blockCell("second", "rust", "fn", "a"), blockCell("d1", "data", "x,y\n1,2", "c"),
                      blockCell("d2", "data", "", "d")};
    // A deleted cell yields no block, though its key would place it among the first.
    snapshot.cells[1].deleted = true;
    snapshot.cells[5].attributes.values = {{"file", "f-missing"}, {"source", "sales.csv"}};
    // The live cells sort as first, second, md, d1, d2. The markdown cell takes four places, so
    // block 4 is its math fence, block 5 its python fence, and blocks 6 and 7 are the data cells.
    const std::vector<DocumentBlock> blocks = NotebookBlocks::blocks(snapshot);
    EXPECT_EQ(blockIds(blocks), (QStringList{"first", "second", "md#0", "md#1", "md#2", "md#3", "d1", "d2"}));
    // A "rust" cell becomes a plain code block, and its kind isn't passed on as the language.
    EXPECT_EQ(blocks[1].as<DocumentBlock::Code>()->language, QString());
    EXPECT_EQ(blocks[4].as<DocumentBlock::Math>()->latex, QStringLiteral("x^2"));
    EXPECT_EQ(blocks[5].source, QStringLiteral("```python\nprint(1)\n```")) << "a python fence stays prose";
    EXPECT_TRUE(blocks[5].as<DocumentBlock::Prose>());
    // Sorted position 4, with no name of its own.
    EXPECT_EQ(blocks[6].as<DataBlock>()->id, QStringLiteral("data3"));
    const DataBlock* missing = blocks[7].as<DataBlock>();
    ASSERT_TRUE(missing && missing->file);
    // Nothing in the snapshot describes the file "f-missing", so the name comes from the "source"
    // attribute and the other fields stay zero or empty.
    EXPECT_EQ(*missing->file, (DataBlock::DataFile{"sales.csv", 0, {}, {}, 0, false, false}));
    EXPECT_FALSE(missing->dataset);
}

TEST(NotebookBlocksTest, CodeCellsCarryTheirRunStateAndLatestRun)
{
    NotebookSnapshot snapshot;
    snapshot.cells = {blockCell("q", "sql", "select 1", "a"), blockCell("idle", "python", "", "b"),
                      blockCell("off", "python", "", "c"), blockCell("waiting", "python", "", "d")};
    snapshot.cells[0].collapsed = QStringLiteral("both");
    snapshot.cells[1].collapsed = QStringLiteral("sideways");
    // Overrides what the helper derived from the python kind. The cell is also listed in the
    // active run below, which shows that NotRunnable wins over Queued.
    snapshot.cells[2].executable = false;
    snapshot.activeRuns = {NotebookRunRow{"r1", "running", {"off", "waiting"}}};
    // The idle cell gets two executions that must not count as a run: e2 was skipped, and e3 says
    // "running" but belongs to run r9, which isn't among the active runs.
    snapshot.executions = {blockExecution("e1", "q", "ok", blocksT0), blockExecution("e2", "idle", "skipped", blocksT0),
                           blockExecution("e3", "idle", "running", std::nullopt, "r9")};
    snapshot.executions[0].executionCount = 7;
    snapshot.executions[2].startedAt = blocksT0;
    NotebookResultRow sample;
    // The results and the stream output leave their cell id unset, so they reach the query cell
    // through the execution id e1.
    sample.executionId = QStringLiteral("e1");
    sample.ref = QStringLiteral("#q1.sample");
    sample.rowCount = 5;
    NotebookResultRow primary = sample;
    primary.ref = QStringLiteral("#q1");
    primary.rowCount = 25000;
    // The sample comes first here, yet the block must list #q1 first and take its row count from
    // it: 25000, not 5.
    snapshot.results = {sample, primary};
    NotebookOutputRow stream;
    stream.executionId = QStringLiteral("e1");
    stream.outputType = QStringLiteral("stream");
    stream.text = QStringLiteral("hi");
    snapshot.outputs = {stream};

    std::vector<DocumentBlock> blocks = NotebookBlocks::blocks(snapshot);
    const CodeCellBlock& q = codeCellOf(blocks, "q");
    EXPECT_EQ(q.state, (RunState{RunState::Finished{"ok", 7}}));
    EXPECT_EQ(q.language, QStringLiteral("sql"));
    // The helper's start lies two seconds before the finish.
    EXPECT_EQ(q.duration, 2.0);
    EXPECT_EQ(q.outputs.size(), 1u);
    ASSERT_EQ(q.results.size(), 2u);
    EXPECT_EQ(q.results[0].ref, QStringLiteral("#q1"));
    EXPECT_EQ(q.rowCount, 25000);
    EXPECT_TRUE(q.inputCollapsed && q.outputCollapsed);

    const CodeCellBlock& idle = codeCellOf(blocks, "idle");
    // The state ignores both executions, while the start time of e3 still shows up as
    // runningSince.
    EXPECT_EQ(idle.state, (RunState{RunState::NeverRun{}}));
    EXPECT_EQ(idle.runningSince, blocksT0);
    EXPECT_FALSE(idle.duration);
    EXPECT_TRUE(idle.outputs.empty() && idle.results.empty());
    // "sideways" is no known collapse value, so neither half is collapsed.
    EXPECT_FALSE(idle.inputCollapsed || idle.outputCollapsed);
    EXPECT_EQ(codeCellOf(blocks, "off").state, (RunState{RunState::NotRunnable{}}));
    EXPECT_EQ(codeCellOf(blocks, "waiting").state, (RunState{RunState::Queued{}}));

    // The waiting cell now has a running execution in r1, which is an active run, so Queued turns
    // into Running.
    snapshot.executions.push_back(blockExecution("e4", "waiting", "running", std::nullopt, "r1"));
    // This replaces the elements that q and idle refer to, so neither may be read from here on.
    blocks = NotebookBlocks::blocks(snapshot);
    EXPECT_EQ(codeCellOf(blocks, "waiting").state, (RunState{RunState::Running{}}));
}

// Holds a query cell and a chart over it. The chart finds the query by the name "q1" in its
// attributes, while the actions in an issue carry the cell id "q". The tests reach the cells by
// index, so the query must stay at 0 and the chart at 1.
class NotebookChartTest : public ::testing::Test {
protected:
    NotebookChartTest()
    {
        NotebookCellRow query = blockCell("q", "sql", "select", "a");
        query.attributes.id = QStringLiteral("q1");
        snapshot.cells = {query, blockCell("chart", "chart", pointChart("#q1"), "b")};
    }

    // The reference points into the cells vector; fetch it again after adding a cell, since growth
    // can move the elements.
    NotebookCellRow& chart() { return snapshot.cells[1]; }

    // Converts the snapshot as it is now and returns a copy, so a block taken earlier doesn't
    // follow later edits.
    ChartBlock built()
    {
        for (const DocumentBlock& block : NotebookBlocks::blocks(snapshot)) {
            if (block.id == QLatin1String("chart"))
                return *block.as<ChartBlock>();
        }
        throw std::runtime_error("no chart block");
    }

    // Adds a finished execution of the query and its result. The preview holds two rows whatever
    // the count says, so 25000 stands for a cut preview and 2 for a complete one. The execution
    // finishes at blocksT0, which the staleness test relies on.
    void addResult(qint64 rowCount)
    {
        snapshot.executions.push_back(blockExecution("eq", "q", "ok", blocksT0));
        NotebookResultRow result;
        result.executionId = QStringLiteral("eq");
        result.cellId = QStringLiteral("q");
        result.ref = QStringLiteral("#q1");
        result.schema = QStringLiteral(R"([{"name":"x"},{"name":"y"}])");
        result.previewRows = QStringLiteral(R"([{"x":1,"y":2},{"x":2,"y":3}])");
        result.rowCount = rowCount;
        snapshot.results.push_back(result);
    }

    NotebookSnapshot snapshot;
};

TEST_F(NotebookChartTest, ReferencesResolveOrSayWhatFixesThem)
{
    ChartBlock block = built();
    ASSERT_TRUE(block.issue);
    EXPECT_EQ(block.issue->message, QStringLiteral("Run #q1 to draw this chart."));
    EXPECT_EQ(block.issue->action, ChartReferenceIssue::Action{ChartReferenceIssue::Run{"q"}});
    EXPECT_FALSE(block.translated());
    EXPECT_FALSE(block.renderError) << "a chart with an issue gets no Python note";

    // The deleted row stays in the snapshot, so the name still resolves and the issue can offer to
    // restore the cell.
    snapshot.cells[0].deleted = true;
    block = built();
    EXPECT_EQ(block.issue->message, QStringLiteral("The data for this chart was deleted (#q1)."));
    EXPECT_EQ(block.issue->action, ChartReferenceIssue::Action{ChartReferenceIssue::Restore{"q"}});
    snapshot.cells[0].deleted = false;

    // The message names the cell without the "@3" suffix.
    chart().source = pointChart("#nobody@3");
    EXPECT_EQ(built().issue->message, QStringLiteral("No cell is named #nobody."));

    chart().source = pointChart("#q1");
    addResult(25000);
    block = built();
    EXPECT_FALSE(block.issue);
    EXPECT_TRUE(block.translated());
    // The count is formatted with the same locale as in the block, so the check holds whatever
    // grouping the machine uses.
    EXPECT_TRUE(block.provenance->endsWith(QStringLiteral(" \u00b7 drawn from the first 2 of ") + QLocale().toString(25000)
                                           + QStringLiteral(" rows")))
        << block.provenance->toStdString();
    EXPECT_EQ(block.cellId, QStringLiteral("chart"));
    EXPECT_FALSE(block.renderError) << "a natively drawn chart needs no Python drawing";

    // The preview's two rows are now the whole result, so the note about a partial drawing goes.
    snapshot.results[0].rowCount = 2;
    EXPECT_FALSE(built().provenance->contains(QStringLiteral("drawn from")));
}

TEST_F(NotebookChartTest, FileDataIsNotCharted)
{
    NotebookCellRow file = blockCell("f", "data", {}, "a0");
    file.attributes.id = QStringLiteral("sales");
    file.attributes.values = {{"file", "f1"}};
    snapshot.cells.push_back(file);
    // The reference has no "#" here, but the message still writes the name as #sales.
    chart().source = pointChart("sales");
    ChartBlock block = built();
    ASSERT_TRUE(block.issue);
    EXPECT_TRUE(block.issue->message.startsWith(QStringLiteral("A chart draws a result, not a whole file: query #sales")));
    EXPECT_FALSE(block.issue->action);
    EXPECT_FALSE(block.renderError);

    // No execution has the id "none", so the drawing is matched by its cell id and by revision 1,
    // the chart's own.
    snapshot.outputs = {drawingOutput("none", "chart", 1)};
    block = built();
    EXPECT_TRUE(block.render);
    EXPECT_FALSE(block.issue) << "a drawing replaces the issue";
}

TEST_F(NotebookChartTest, DrawingStatesFollowRevisionsRunsAndInputs)
{
    chart().source = pointChart("#q1", true);
    addResult(2);
    // Reads the fixture's chart and snapshot at each call, so one lambda serves all the steps
    // below.
    const auto state = [this] { return NotebookBlocks::renderState(chart(), snapshot); };
    EXPECT_EQ(state(), RenderState{RenderState::None{}});
    EXPECT_EQ(built().renderError, QStringLiteral("This chart is drawn by Python on this computer: run the notebook to draw it."));
    // An active run that lists the chart makes it Rendering while there is no drawing yet, and
    // Updating further down, where an old drawing exists.
    snapshot.activeRuns = {NotebookRunRow{"r1", "running", {"chart"}}};
    EXPECT_EQ(state(), RenderState{RenderState::Rendering{}});
    snapshot.activeRuns.clear();

    // A drawing without an execution is the newest there is.
    snapshot.outputs = {drawingOutput("loose", "chart", 1)};
    ASSERT_TRUE(std::holds_alternative<RenderState::Current>(state().value));
    // The drawing was made for revision 1, so raising the cell to 2 leaves it behind.
    chart().revision = 2;
    EXPECT_TRUE(std::holds_alternative<RenderState::Stale>(state().value));
    EXPECT_EQ(built().renderNote, QStringLiteral("Out of date: run the cells it charts to update it."));
    snapshot.activeRuns = {NotebookRunRow{"r1", "running", {"chart"}}};
    EXPECT_TRUE(std::holds_alternative<RenderState::Updating>(state().value));
    EXPECT_EQ(built().renderNote, QStringLiteral("Updating\u2026"));
    snapshot.activeRuns.clear();

    // A drawing made by an execution: stale once a charted cell ran after it began, not at that moment.
    chart().revision = 1;
    // This execution began at blocksT0, the very moment the query finished. The comparison is
    // strict, so equal times keep the drawing current.
    snapshot.executions.push_back(blockExecution("ec", "chart", "ok", blocksT0 + 2s));
    // The output names another cell and no revision. It counts for the chart because its execution
    // "ec" belongs to the chart.
    snapshot.outputs = {drawingOutput("ec", "other")};
    EXPECT_TRUE(std::holds_alternative<RenderState::Current>(state().value)) << "the query finished as the drawing began";
    // This query run began before the drawing did but finished one second after that, so the
    // finish time decides.
    snapshot.executions.push_back(blockExecution("eq2", "q", "ok", blocksT0 + 1s));
    EXPECT_TRUE(std::holds_alternative<RenderState::Stale>(state().value));
}

TEST_F(NotebookChartTest, FailedDrawingsCountForTheirRevisionOnly)
{
    // A natively drawn chart would show no render error, so the failure needs the transformed one.
    chart().source = pointChart("#q1", true);
    // The failed execution has no error output yet, which gives the general message; the error row
    // added below replaces it with its own text.
    snapshot.executions = {blockExecution("ef", "chart", "error", blocksT0)};
    EXPECT_EQ(NotebookBlocks::renderState(chart(), snapshot), RenderState{RenderState::Failed{"Vega couldn't render this chart."}});
    EXPECT_EQ(built().renderError, QStringLiteral("Vega couldn't draw this chart: Vega couldn't render this chart."));

    NotebookOutputRow error;
    error.executionId = QStringLiteral("ef");
    error.outputType = QStringLiteral("error");
    error.evalue = QStringLiteral("bad scale");
    snapshot.outputs = {error};
    EXPECT_EQ(NotebookBlocks::renderState(chart(), snapshot), RenderState{RenderState::Failed{"bad scale"}});

    // The failure belongs to revision 1. Once the cell is edited it no longer counts, and the
    // chart is back to having no drawing.
    chart().revision = 2;
    EXPECT_EQ(NotebookBlocks::renderState(chart(), snapshot), RenderState{RenderState::None{}});
}

} // namespace
} // namespace keldra
