/*
 * Decides what a chart cell shows: a model drawn from its data, a drawing made by Python, or an
 * error. chartBlock() resolves the data the chart names and leaves a model or an issue in the
 * block. applyRenderState() then lays the state of the Python drawing over that block and reads
 * the model and issue, so it has to come second. That state comes from renderState(), which
 * collects the cell's runs, executions and outputs in a ChartHistory and weighs them by revision
 * and time.
 */
#include "notebooks/NotebookBlocks.h"

#include "charts/ChartSpecInspection.h"
#include "charts/VLSpec.h"
#include "notebooks/NotebookJsonColumn.h"
#include "notebooks/ResultRefState.h"

#include <nlohmann/json.hpp>

#include <QLocale>

namespace keldra {

namespace {

using RenderState = NotebookBlocks::ChartRenderState;

// These two fill in for absent times: nothing is earlier than farPast, and nothing is later than
// farFuture.
constexpr Timestamp farPast = Timestamp::min();
constexpr Timestamp farFuture = Timestamp::max();

// Strict JSON: a whole object or array, nothing else.
json::Json strictChartJson(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // With exceptions turned off, a syntax error gives a discarded value. That is neither object
    // nor array, so broken text and a bare 3 or null end the same way, and callers need only test
    // is_discarded().
    json::Json value = json::Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!value.is_object() && !value.is_array())
        return json::Json(json::Json::value_t::discarded);
    return value;
}

// The message goes into both the model and the issue. The action is what the issue offers, such as
// Run with a cell's id; std::nullopt offers nothing. A set issue also makes
// isNativelyDrawableChart() false for the block.
ChartBlock failedChart(ChartBlock block, const QString& message, std::optional<ChartReferenceIssue::Action> action)
{
    block.model = ChartTranslationError{message};
    block.issue = ChartReferenceIssue{message, std::move(action)};
    return block;
}

// Grouped by the default locale: 12000 becomes "12,000" in English.
QString groupedCount(qint64 count)
{
    return QLocale().toString(count);
}

ChartBlock resolvedChart(ChartBlock block, const ResolvedResult& result, const QString& name,
                         std::map<QString, ScientificDataset> datasets)
{
    // datasets is this call's own copy, so the added result stays with this chart. Its key is the
    // name exactly as the chart writes it, "#" included, and it replaces an entry of the same
    // name.
    datasets[name] = result.dataset;
    block.model = ChartModel::make(block.json, datasets);
    QString provenance = QStringLiteral("Data: ") + result.ref + QStringLiteral(" \u00b7 ") + result.provenance;
    const qint64 drawn = qint64(result.dataset.rows.size());
    // With 500 rows held out of 12000, an English locale adds "drawn from the first 500 of 12,000
    // rows"; equal counts add nothing.
    if (drawn < result.rowCount)
        provenance += QStringLiteral(" \u00b7 drawn from the first ") + groupedCount(drawn) + QStringLiteral(" of ")
            + groupedCount(result.rowCount) + QStringLiteral(" rows");
    block.provenance = provenance;
    if (result.fromPreviousSession)
        block.badge = QStringLiteral("from a previous session");
    return block;
}

// Turns each outcome of the lookup into a drawn or a failed chart. A deleted or not yet run cell
// brings an action with its cell id; a missing field or an unknown name brings none.
ChartBlock referencedChart(ChartBlock block, const ResultRefState& state, const QString& name,
                           const std::map<QString, ScientificDataset>& datasets)
{
    using State = ResultRefState;
    if (const auto* resolved = std::get_if<State::Resolved>(&state.value))
        return resolvedChart(std::move(block), resolved->result, name, datasets);
    if (const auto* deleted = std::get_if<State::CellDeleted>(&state.value))
        return failedChart(std::move(block), QStringLiteral("The data for this chart was deleted (") + deleted->ref + QStringLiteral(")."),
                           ChartReferenceIssue::Restore{deleted->cellId});
    if (const auto* notRun = std::get_if<State::NotRun>(&state.value))
        return failedChart(std::move(block), QStringLiteral("Run ") + notRun->ref + QStringLiteral(" to draw this chart."),
                           ChartReferenceIssue::Run{notRun->cellId});
    if (const auto* missing = std::get_if<State::FieldMissing>(&state.value))
        return failedChart(std::move(block),
                           u'"' + missing->field + QStringLiteral("\" is no longer in ") + missing->ref
                               + QStringLiteral(", so this chart is stale."),
                           std::nullopt);
    // std::get throws if the variant holds anything else, so a new alternative in ResultRefState
    // needs its own branch above.
    const QString& ref = std::get<State::Unknown>(state.value).ref;
    // The part from "@" on is cut: a ref of "#sales@3" is reported as #sales.
    return failedChart(std::move(block), QStringLiteral("No cell is named ") + ref.section(u'@', 0, 0) + u'.', std::nullopt);
}

// One drawing among a chart cell's outputs, with the execution that made it.
struct ChartDrawing {
    ChartRender render;
    // Points into the snapshot's executions. Null when the output was matched by its cell id
    // alone.
    const NotebookExecutionRow* execution = nullptr;

    // An execution without a finish time ranks as the oldest, a drawing without an execution as
    // the newest.
    Timestamp time() const { return execution ? execution->finishedAt.value_or(farPast) : farFuture; }
};

// What a snapshot holds about one chart cell. The pointers refer to rows of the snapshot, which
// must outlive this value and stay unchanged.
struct ChartHistory {
    bool inRun = false;
    std::map<QString, const NotebookExecutionRow*> executions;
    std::optional<ChartDrawing> best;
    // Its finishedAt is always set, so renderState() may dereference it unchecked.
    const NotebookExecutionRow* latestFailure = nullptr;
};

std::optional<ChartRender> outputRender(const NotebookOutputRow& output)
{
    json::Json bundle = notebookJsonColumn(output.data);
    if (!bundle.is_object())
        bundle = json::Json::object();
    return ChartRender::fromBundle(bundle);
}

ChartHistory chartHistory(const NotebookCellRow& cell, const NotebookSnapshot& snapshot)
{
    ChartHistory history;
    for (const NotebookRunRow& run : snapshot.activeRuns)
        history.inRun = history.inRun || run.cellIds.contains(cell.id);
    for (const NotebookExecutionRow& execution : snapshot.executions) {
        // emplace() refuses an id it already holds, so a repeated row is skipped before it can
        // count as a failure.
        if (execution.cellId != cell.id || !history.executions.emplace(execution.id, &execution).second)
            continue;
        if (execution.status == QLatin1String("error") && execution.finishedAt
            && (!history.latestFailure || *execution.finishedAt > *history.latestFailure->finishedAt))
            history.latestFailure = &execution;
    }
    for (const NotebookOutputRow& output : snapshot.outputs) {
        const auto execution = history.executions.find(output.executionId);
        // Either link is enough: an output with the chart's cell id counts even if its execution
        // is not among the chart's executions.
        if (output.cellId != cell.id && execution == history.executions.end())
            continue;
        std::optional<ChartRender> render = outputRender(output);
        if (!render)
            continue;
        ChartDrawing drawing{std::move(*render), execution == history.executions.end() ? nullptr : execution->second};
        // On equal times the drawing listed first stays.
        if (!history.best || drawing.time() > history.best->time())
            history.best = std::move(drawing);
    }
    return history;
}

std::optional<Timestamp> executionBegan(const NotebookExecutionRow& execution)
{
    return execution.startedAt ? execution.startedAt : execution.finishedAt;
}

RenderState drawingState(const ChartDrawing& drawing, const ChartHistory& history, const NotebookCellRow& cell,
                         const NotebookSnapshot& snapshot)
{
    // The revision stored in the drawing goes before that of its execution. If none is found the
    // comparison below fails, and the drawing is not current.
    std::optional<qint64> revision = drawing.render.revision;
    if (!revision && drawing.execution)
        revision = drawing.execution->revision;
    // Inputs are compared with the execution's start, not its end: if it ran from 10:00 to 10:05
    // and a charted cell finished at 10:03, the drawing may lack that data. With no execution,
    // farFuture means no input counts as later, and the revision alone decides.
    const std::optional<Timestamp> since = drawing.execution ? executionBegan(*drawing.execution) : farFuture;
    if (revision == cell.revision && !NotebookBlocks::chartInputsChanged(cell, since, snapshot))
        return {RenderState::Current{drawing.render}};
    if (history.inRun)
        return {RenderState::Updating{drawing.render}};
    return {RenderState::Stale{drawing.render}};
}

QString failureText(const NotebookExecutionRow& failure, const NotebookSnapshot& snapshot)
{
    // The first output of this execution that carries an evalue supplies the text.
    for (const NotebookOutputRow& output : snapshot.outputs) {
        if (output.executionId == failure.id && output.evalue)
            return *output.evalue;
    }
    return QStringLiteral("Vega couldn't render this chart.");
}

bool isNativelyDrawableChart(const ChartBlock& block)
{
    if (block.issue || !block.translated())
        return false;
    const json::Json chartDefinition = strictChartJson(block.json);
    return !chartDefinition.is_discarded() && isNativelyDrawable(chartDefinition);
}

} // namespace

ScientificCell NotebookBlocks::scientificCell(const NotebookCellRow& cell, int index, ScientificCellKind kind)
{
    // A row without a language uses its kind in that place.
    return ScientificCell{index, kind, cell.language.value_or(cell.kind), cell.attributes, cell.source, cell.source};
}

ChartBlock NotebookBlocks::chartBlock(const NotebookCellRow& cell, int index, const NotebookSnapshot& snapshot,
                                      const std::map<QString, ScientificDataset>& datasets,
                                      const std::map<QString, DataBlock>& dataBlocks)
{
    const std::optional<VLSpec> chartDefinition = VLSpec::decode(cell.source);
    const std::optional<QString> name = chartDefinition ? chartDefinition->data.name : std::nullopt;
    // A source that does not decode takes the same path as a chart that names no data.
    if (!name)
        return ChartBlock::fromCell(scientificCell(cell, index, ScientificCellKind::chart), datasets, dataBlocks);
    ChartBlock block;
    block.caption = ChartBlock::captionOf(cell.attributes);
    block.json = cell.source;
    // Tested before the "#" check below, because a plain name of a file-backed block would
    // otherwise go on to fromCell().
    if (const auto data = dataBlocks.find(*name); data != dataBlocks.end() && data->second.file) {
        return failedChart(std::move(block),
                           QStringLiteral("A chart draws a result, not a whole file: query #") + *name
                               + QStringLiteral(" in a SQL cell and chart that."),
                           std::nullopt);
    }
    if (!name->startsWith(u'#'))
        return ChartBlock::fromCell(scientificCell(cell, index, ScientificCellKind::chart), datasets, dataBlocks);
    return referencedChart(std::move(block), ResultRefState::resolve(*name, cell.source, snapshot, dataBlocks), *name,
                           datasets);
}

// Compares only successful executions of the cells named by "#" references, so a chart that has
// none never counts as changed.
bool NotebookBlocks::chartInputsChanged(const NotebookCellRow& cell, std::optional<Timestamp> since,
                                        const NotebookSnapshot& snapshot)
{
    // Without a time, any success with a finish time counts. One without it equals farPast and is
    // never later.
    const Timestamp time = since.value_or(farPast);
    const json::Json chartDefinition = strictChartJson(cell.source);
    QStringList names;
    if (!chartDefinition.is_discarded())
        chartDataNames(chartDefinition, names);
    QStringList cellNames;
    for (const QString& name : names) {
        // Cuts a reference down to its cell name: "#sales.total@3" becomes "sales.total@3", then
        // "sales.total", then "sales".
        if (name.startsWith(u'#'))
            cellNames.append(name.mid(1).section(u'@', 0, 0).section(u'.', 0, 0));
    }
    if (cellNames.isEmpty())
        return false;
    QStringList charted;
    for (const NotebookCellRow& row : snapshot.cells) {
        // A reference may give the row's id or the id from its attributes; executions carry only
        // the row's id, so that is what gets collected.
        if (cellNames.contains(row.id) || (row.attributes.id && cellNames.contains(*row.attributes.id)))
            charted.append(row.id);
    }
    return std::any_of(snapshot.executions.begin(), snapshot.executions.end(), [&](const NotebookExecutionRow& execution) {
        return charted.contains(execution.cellId) && execution.status == QLatin1String("ok")
            && execution.finishedAt.value_or(farPast) > time;
    });
}

NotebookBlocks::ChartRenderState NotebookBlocks::renderState(const NotebookCellRow& cell, const NotebookSnapshot& snapshot)
{
    const ChartHistory history = chartHistory(cell, snapshot);
    const NotebookExecutionRow* failure = history.latestFailure;
    // A failure counts only if it is newer than the best drawing and was made at the cell's
    // present revision, so editing the chart retires the error. A drawing without an execution
    // ranks as newest and is never outranked.
    if (failure && (!history.best || *failure->finishedAt > history.best->time()) && failure->revision == cell.revision) {
        // An active run may replace the error, so the older drawing is shown meanwhile, or
        // Rendering if there is none.
        if (history.inRun)
            return history.best ? drawingState(*history.best, history, cell, snapshot) : RenderState{RenderState::Rendering{}};
        // A charted cell has succeeded since the failed attempt began, so its error may no longer
        // hold and is not shown.
        if (chartInputsChanged(cell, executionBegan(*failure), snapshot))
            return history.best ? drawingState(*history.best, history, cell, snapshot) : RenderState{RenderState::None{}};
        return {RenderState::Failed{failureText(*failure, snapshot)}};
    }
    if (history.best)
        return drawingState(*history.best, history, cell, snapshot);
    return history.inRun ? RenderState{RenderState::Rendering{}} : RenderState{RenderState::None{}};
}

ChartBlock NotebookBlocks::applyRenderState(ChartBlock block, const NotebookCellRow& cell, const NotebookSnapshot& snapshot)
{
    block.cellId = cell.id;
    // Has to be asked before the branches below clear block.issue, which it reads.
    const bool native = isNativelyDrawableChart(block);
    const ChartRenderState state = renderState(cell, snapshot);
    if (const auto* current = std::get_if<RenderState::Current>(&state.value)) {
        block.render = current->render;
        // A drawing is at hand, so the issue chartBlock() may have left is dropped; the model
        // stays as it was.
        block.issue.reset();
    } else if (const auto* updating = std::get_if<RenderState::Updating>(&state.value)) {
        block.render = updating->render;
        block.renderNote = QStringLiteral("Updating\u2026");
        block.issue.reset();
    } else if (const auto* stale = std::get_if<RenderState::Stale>(&state.value)) {
        // A natively drawable chart is left alone: it keeps its model and gets neither the old
        // drawing nor the note.
        if (!native) {
            block.render = stale->render;
            block.renderNote = QStringLiteral("Out of date: run the cells it charts to update it.");
            block.issue.reset();
        }
    } else if (const auto* failed = std::get_if<RenderState::Failed>(&state.value)) {
        // Set for natively drawable charts too, and an issue already in the block stays beside it.
        block.renderError = QStringLiteral("Vega couldn't draw this chart: ") + failed->error;
    } else if (!native && !block.issue) {
        // Only Rendering and None get here. A native chart needs no message, and one with an issue
        // already has its own.
        block.renderError = std::holds_alternative<RenderState::Rendering>(state.value)
            ? QStringLiteral("Rendering this chart in Python\u2026")
            : ChartBlock::drawnByPythonError();
    }
    return block;
}

} // namespace keldra
