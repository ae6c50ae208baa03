/*
 * Flattens a notebook snapshot into the ordered list of blocks a document view shows. blocks()
 * drops deleted cells, sorts the rest and makes two preparations before building anything: a
 * registry of all named data, and per-cell facts about executions, outputs and validity. Each cell
 * then becomes one block, except that a markdown cell is split by markdownParts() into prose
 * chunks and fences, each a block of its own. Pointers into the snapshot are used throughout, so
 * it must stay unchanged during the call.
 */
#include "notebooks/NotebookBlocks.h"

#include "charts/ScientificCellParser.h"
#include "notebooks/BlockDocument.h"
#include "notebooks/OutputValidity.h"

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

using MarkdownPart = NotebookBlocks::MarkdownPart;

// The data that charts are resolved against, keyed by block id. Adding an id again replaces the
// earlier block, so the last one filed wins.
struct DataRegistry {
    std::map<QString, DataBlock> blocks;
    std::map<QString, ScientificDataset> datasets;

    void add(DataBlock block, bool withDataset)
    {
        // The dataset has to be copied out before the block is moved into the other map below.
        if (withDataset && block.dataset)
            datasets[block.id] = *block.dataset;
        blocks[block.id] = std::move(block);
    }
};

std::optional<QString> cellValue(const NotebookCellRow& cell, const char* key)
{
    const auto found = cell.attributes.values.find(QString::fromLatin1(key));
    return found == cell.attributes.values.end() ? std::nullopt : std::optional<QString>(found->second);
}

// The name of a data cell, by the same rule as DataBlock::fromCell: an unnamed cell at position 2
// is "data2". The position counts all live cells in sorted order, not just data cells, and the
// registry and cellKind() must pass the same one or the lookup misses.
QString dataKey(const NotebookCellRow& cell, int index)
{
    return cell.attributes.id.value_or(QStringLiteral("data") + QString::number(index));
}

// The result points into the snapshot; null means no file row has that id, which dataBlock() shows
// as an unavailable file.
const NotebookFileRow* fileNamed(const NotebookSnapshot& snapshot, const QString& id)
{
    const auto found = std::find_if(snapshot.files.begin(), snapshot.files.end(),
                                    [&](const NotebookFileRow& file) { return file.id == id; });
    return found == snapshot.files.end() ? nullptr : &*found;
}

// Data cells are filed first and fences inside markdown cells second, so a fence replaces a data
// cell of the same name wherever the two stand in the notebook.
DataRegistry notebookDataRegistry(const std::vector<const NotebookCellRow*>& cells, const NotebookSnapshot& snapshot)
{
    DataRegistry registry;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const NotebookCellRow& cell = *cells[index];
        if (cell.kind != QLatin1String("data"))
            continue;
        // A file's dataset is only a preview, so it stays on the block and is kept out of the
        // datasets map.
        if (const auto file = cellValue(cell, "file"))
            registry.add(NotebookBlocks::dataBlock(cell, int(index), fileNamed(snapshot, *file)), false);
        else
            registry.add(DataBlock::fromCell(NotebookBlocks::scientificCell(cell, int(index), ScientificCellKind::data)), true);
    }
    for (const NotebookCellRow* cell : cells) {
        if (cell->kind != QLatin1String("markdown"))
            continue;
        for (const MarkdownPart& part : NotebookBlocks::markdownParts(cell->source)) {
            const auto* fence = std::get_if<ScientificCell>(&part.value);
            if (fence && fence->kind == ScientificCellKind::data)
                registry.add(DataBlock::fromCell(*fence), true);
        }
    }
    return registry;
}

// A duration in seconds, or none when the times are missing or the difference is not a number.
std::optional<double> executionDuration(const NotebookExecutionRow& execution)
{
    if (!execution.startedAt || !execution.finishedAt)
        return std::nullopt;
    const double seconds = std::chrono::duration<double>(*execution.finishedAt - *execution.startedAt).count();
    return std::isfinite(seconds) ? std::optional<double>(seconds) : std::nullopt;
}

void addResults(CodeCellBlock& block, const NotebookExecutionRow& latest, const NotebookSnapshot& snapshot)
{
    for (const NotebookResultRow& result : snapshot.results) {
        if (result.executionId == latest.id)
            block.results.push_back(result);
    }
    // Results whose ref has no dot move to the front, and order within both groups is kept: "a.x",
    // "b", "a.y" becomes "b", "a.x", "a.y". The row count below is read from the front, so it
    // comes from a dotless result when there is one.
    std::stable_partition(block.results.begin(), block.results.end(),
                          [](const NotebookResultRow& result) { return !result.ref.contains(u'.'); });
    if (!block.results.empty())
        block.rowCount = std::max<qint64>(0, block.results.front().rowCount);
}

// Lookups built once per snapshot. Outputs are keyed by execution id, the other maps by cell id.
struct CellFacts {
    std::map<QString, OutputValidity> validity;
    std::map<QString, NotebookExecutionRow> latest;
    std::map<QString, std::vector<NotebookOutputRow>> outputs;
    // The start of each cell's first execution that runs now.
    std::map<QString, std::optional<Timestamp>> runningSince;
};

CodeCellBlock codeCellBlock(const NotebookCellRow& cell, const NotebookSnapshot& snapshot, const CellFacts& facts)
{
    CodeCellBlock block;
    block.cellId = cell.id;
    block.name = cell.attributes.id;
    // A cell that names no language falls back to its kind, which is "python" or "sql" for the
    // cells sent here.
    block.language = cell.language.value_or(cell.kind);
    block.body = cell.source;
    const auto latest = facts.latest.find(cell.id);
    const NotebookExecutionRow* execution = latest == facts.latest.end() ? nullptr : &latest->second;
    block.state = NotebookBlocks::runState(cell, execution, snapshot);
    const auto validity = facts.validity.find(cell.id);
    block.validity = validity == facts.validity.end() ? OutputValidity::none : validity->second;
    if (const auto running = facts.runningSince.find(cell.id); running != facts.runningSince.end())
        block.runningSince = running->second;
    // A cell without an execution keeps its outputs, duration and results as the block's defaults.
    if (execution) {
        if (const auto rows = facts.outputs.find(execution->id); rows != facts.outputs.end())
            block.outputs = NotebookOutputItem::items(rows->second);
        block.duration = executionDuration(*execution);
        addResults(block, *execution, snapshot);
    }
    block.inputCollapsed = cell.collapsed == QLatin1String("input") || cell.collapsed == QLatin1String("both");
    block.outputCollapsed = cell.outputCollapsed();
    return block;
}

// Part ids are the cell id and the part's position: cell "c1" with a paragraph and then a chart
// gives "c1#0" and "c1#1". A part inserted earlier in the cell therefore shifts the ids after it.
void appendMarkdownBlocks(std::vector<DocumentBlock>& blocks, const NotebookCellRow& cell, const DataRegistry& registry)
{
    const std::vector<MarkdownPart> parts = NotebookBlocks::markdownParts(cell.source);
    for (std::size_t n = 0; n < parts.size(); ++n) {
        const QString id = cell.id + u'#' + QString::number(n);
        const auto* fence = std::get_if<ScientificCell>(&parts[n].value);
        if (!fence) {
            blocks.push_back(DocumentBlock{id, DocumentBlock::Prose{}, std::get<QString>(parts[n].value)});
            continue;
        }
        DocumentBlock::Kind kind = DocumentBlock::Prose{};
        // The last branch can assume data because markdownParts() lets only data, chart and math
        // fences through; a further kind there needs its own branch here.
        if (fence->kind == ScientificCellKind::chart)
            kind = ChartBlock::fromCell(*fence, registry.datasets, registry.blocks);
        else if (fence->kind == ScientificCellKind::math)
            kind = DocumentBlock::Math{fence->body};
        else
            kind = DataBlock::fromCell(*fence);
        blocks.push_back(DocumentBlock{id, std::move(kind), BlockDocument::fenceSource(*fence)});
    }
}

// Picks the block kind from the cell's kind. Markdown cells are split before this point, and a
// kind not named here is shown as plain code.
DocumentBlock::Kind cellKind(const NotebookCellRow& cell, int index, const NotebookSnapshot& snapshot,
                             const DataRegistry& registry, const CellFacts& facts)
{
    if (cell.kind == QLatin1String("data")) {
        const auto found = registry.blocks.find(dataKey(cell, index));
        return found != registry.blocks.end() ? found->second : DataBlock{dataKey(cell, index), {}, {}, {}, {}};
    }
    if (cell.kind == QLatin1String("chart")) {
        ChartBlock chart = NotebookBlocks::chartBlock(cell, index, snapshot, registry.datasets, registry.blocks);
        return NotebookBlocks::applyRenderState(std::move(chart), cell, snapshot);
    }
    if (cell.kind == QLatin1String("math"))
        return DocumentBlock::Math{cell.source};
    if (cell.kind == QLatin1String("python") || cell.kind == QLatin1String("sql"))
        return codeCellBlock(cell, snapshot, facts);
    return DocumentBlock::Code{cell.language.value_or(QString()), cell.source};
}

} // namespace

std::vector<NotebookBlocks::MarkdownPart> NotebookBlocks::markdownParts(const QString& text)
{
    std::vector<MarkdownPart> parts;
    for (const ScientificSegment& segment : ScientificCellParser::parse(text)) {
        const ScientificCell* cell = segment.cell();
        if (cell
            && (cell->kind == ScientificCellKind::data || cell->kind == ScientificCellKind::chart
                || cell->kind == ScientificCellKind::math)) {
            parts.push_back(MarkdownPart{*cell});
            continue;
        }
        // A fence of another kind is treated as prose: its full source is split into chunks like
        // ordinary text.
        for (const QString& chunk : BlockDocument::topLevelChunks(cell ? cell->source : *segment.prose()))
            parts.push_back(MarkdownPart{chunk});
    }
    return parts;
}

DataBlock NotebookBlocks::dataBlock(const NotebookCellRow& cell, int index, const NotebookFileRow* file)
{
    DataBlock block{dataKey(cell, index), cellValue(cell, "source"), std::nullopt, std::nullopt, std::nullopt};
    // With the file row gone, the cell's source attribute serves as the file name, and the block
    // has neither columns nor a dataset.
    if (!file) {
        block.file = DataBlock::DataFile{block.source.value_or(QString()), 0, {}, {}, 0, false, false};
        return block;
    }
    block.dataset = file->preview;
    DataBlock::DataFile shown{file->name, file->bytes, {}, {}, file->rowCount, file->rowCountExact, true};
    // Names and types are appended in pairs, which keeps the two lists the same length.
    for (const NotebookFileRow::Column& column : file->columns) {
        shown.columns.append(column.name);
        shown.types.append(column.type);
    }
    block.file = std::move(shown);
    return block;
}

// Active runs are checked before the latest execution, so a cell waiting to run again shows as
// queued and not as finished.
CodeCellBlock::RunState NotebookBlocks::runState(const NotebookCellRow& cell, const NotebookExecutionRow* latest,
                                                 const NotebookSnapshot& snapshot)
{
    using State = CodeCellBlock::RunState;
    if (!cell.executable)
        return {State::NotRunnable{}};
    for (const NotebookRunRow& run : snapshot.activeRuns) {
        if (!run.cellIds.contains(cell.id))
            continue;
        const auto execution = std::find_if(snapshot.executions.begin(), snapshot.executions.end(), [&](const NotebookExecutionRow& row) {
            return row.runId == run.id && row.cellId == cell.id;
        });
        // A run can list a cell before any execution row exists for it, and that also counts as
        // queued. An execution with some other status falls through: in a run of a and b where a
        // is done and b waits, a ends up Finished and b Queued.
        if (execution == snapshot.executions.end() || execution->status == QLatin1String("pending"))
            return {State::Queued{}};
        if (execution->status == QLatin1String("running"))
            return {State::Running{}};
    }
    if (!latest)
        return {State::NeverRun{}};
    return {State::Finished{latest->status, latest->executionCount}};
}

std::vector<DocumentBlock> NotebookBlocks::blocks(const NotebookSnapshot& snapshot)
{
    std::vector<const NotebookCellRow*> cells;
    for (const NotebookCellRow& cell : snapshot.cells) {
        if (!cell.deleted)
            cells.push_back(&cell);
    }
    // Cells with equal keys keep their snapshot order, so the list does not shuffle between calls.
    std::stable_sort(cells.begin(), cells.end(), [](const NotebookCellRow* a, const NotebookCellRow* b) {
        return codePointLess(a->orderKey, b->orderKey);
    });
    // Filled before any block is built, so a chart can use data defined further down the notebook.
    const DataRegistry registry = notebookDataRegistry(cells, snapshot);
    // These take the snapshot's full cell list, deleted cells included, not the filtered one
    // above.
    CellFacts facts{validities(snapshot.cells, snapshot.executions, snapshot.sessions),
                    latestExecutions(snapshot.executions), {}};
    for (const NotebookOutputRow& output : snapshot.outputs)
        facts.outputs[output.executionId].push_back(output);
    for (const NotebookExecutionRow& execution : snapshot.executions) {
        // emplace leaves an existing entry alone, so the first running execution in snapshot order
        // sets the time. The start may itself be empty.
        if (execution.status == QLatin1String("running") && !execution.finishedAt)
            facts.runningSince.emplace(execution.cellId, execution.startedAt);
    }

    std::vector<DocumentBlock> blocks;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const NotebookCellRow& cell = *cells[index];
        // A markdown cell can add several blocks or none; any other cell adds exactly one, under
        // the cell's own id.
        if (cell.kind == QLatin1String("markdown"))
            appendMarkdownBlocks(blocks, cell, registry);
        else
            blocks.push_back(DocumentBlock{cell.id, cellKind(cell, int(index), snapshot, registry, facts), cell.source});
    }
    return blocks;
}

} // namespace keldra
