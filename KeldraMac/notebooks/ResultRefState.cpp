/*
 * Turns a chart's "#" reference into the data to draw, or the reason there is none. resolve parses
 * the text, finds the cell and takes the data from one of two places: the data block of a data
 * cell, or the latest matching result of a successful execution. Both ways end in
 * checkingChartFields, which compares the fields the chart encodes with the dataset's columns. The
 * helpers read the JSON stored in a row into a dataset and a provenance line; JSON they can't read
 * leaves those emptier and raises no error.
 */
#include "notebooks/ResultRefState.h"

#include "charts/VLSpec.h"
#include "core/JsonFwd.h"
#include "core/ServerDate.h"
#include "notebooks/ResultRef.h"
#include "platform/DateFormatter.h"

#include <nlohmann/json.hpp>

#include <QLocale>
#include <QTimeZone>

#include <set>

namespace keldra {

namespace {

using json::Json;

std::optional<Json> parsedResultJson(const QString& text)
{
    // With exceptions switched off, bad text comes back as a discarded value, which is turned into
    // none here.
    Json value = Json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QString jsonText(const Json& value)
{
    // get_ref throws when the value is not a string, so the type has to be checked before calling
    // this, as stringMember does.
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::optional<QString> stringMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return jsonText(*found);
}

// The objects of an array member; none unless the member is an array of objects only.
const Json* objectArrayMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return nullptr;
    // One element that is not an object rejects the whole array, so callers can look up members in
    // each element without checking its type.
    for (const Json& element : *found) {
        if (!element.is_object())
            return nullptr;
    }
    return &*found;
}

// The cell the reference names: the lowest one of that name, else the first of that id.
const NotebookCellRow* referencedCell(const std::vector<NotebookCellRow>& cells, const QString& name)
{
    // Walking backwards makes the last listed cell win when several share a name. Deleted cells
    // are searched too, which is what lets resolve answer CellDeleted. A name match anywhere beats
    // an id match, because the ids are only tried after this loop.
    for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
        if (cell->attributes.id == name)
            return &*cell;
    }
    for (const NotebookCellRow& cell : cells) {
        if (cell.id == name)
            return &cell;
    }
    return nullptr;
}

std::optional<ResolvedResult> dataCellResult(const QString& ref, const ResultRef& parsed, const NotebookCellRow& cell,
                                             const std::map<QString, DataBlock>& dataBlocks)
{
    // A reference with a result part, such as "#orders.total", can't mean the block itself, so it
    // is left to the search through published results.
    if (cell.kind != QLatin1String("data") || parsed.result)
        return std::nullopt;
    const auto block = dataBlocks.find(parsed.cell);
    if (block == dataBlocks.end() || !block->second.dataset)
        return std::nullopt;
    const DataBlock& data = block->second;
    // A block computed by another cell names that cell, even when it also has a source.
    const QString provenance = data.computedBy ? QStringLiteral("computed by #") + *data.computedBy
                                               : data.source.value_or(QStringLiteral("no source given"));
    // The block holds all its rows, so the count is the dataset's own size, and no kernel session
    // is involved, hence false.
    return ResolvedResult{ref, *data.dataset, qint64(data.dataset->rows.size()), false, provenance};
}

bool isPreviousSession(const NotebookExecutionRow* execution, const std::vector<KernelSessionRow>& sessions)
{
    // Without an execution, or without a recorded session, nothing shows that the variables still
    // exist, so the result counts as previous.
    if (!execution || !execution->sessionId)
        return true;
    return std::any_of(sessions.begin(), sessions.end(), [&](const KernelSessionRow& session) {
        return session.ended && session.id == *execution->sessionId;
    });
}

// The latest answering result; on equal times the first listed.
const NotebookResultRow* latestAnswer(const ResultRef& parsed, const NotebookSnapshot& snapshot,
                                      const std::map<QString, const NotebookExecutionRow*>& executions)
{
    const NotebookResultRow* latest = nullptr;
    const QString published = parsed.published();
    for (const NotebookResultRow& row : snapshot.results) {
        // The strict comparison keeps the first listed row on equal times. Comparing the name
        // first skips the rest of the work for rows published under other names.
        if (row.ref == published && parsed.matches(row, executions) && (!latest || row.createdAt > latest->createdAt))
            latest = &row;
    }
    return latest;
}

std::optional<QString> firstMissingField(const VLSpec& chartDefinition, const ScientificDataset& dataset)
{
    const std::set<QString> columns(dataset.columns.begin(), dataset.columns.end());
    for (const VLUnit& unit : chartDefinition.units()) {
        const VLEncoding& encoding = unit.encoding;
        // The first missing field is reported, going unit by unit and, within a unit, in this
        // channel order. A channel with no field, such as a bare count, has nothing to check. A
        // channel left out of this list would go unchecked, and its missing column unreported.
        for (const std::optional<VLFieldDef>* channel : {&encoding.x, &encoding.y, &encoding.x2, &encoding.y2,
                                                         &encoding.color, &encoding.theta, &encoding.detail}) {
            if (*channel && (*channel)->field && !columns.contains(*(*channel)->field))
                return (*channel)->field;
        }
    }
    return std::nullopt;
}

QString modifiedDay(const QString& text)
{
    // Text that is not a readable date gives an empty string, which appendResultAndFileInputs
    // takes as "leave the date out".
    const std::optional<Timestamp> date = parseServerDate(text);
    if (!date)
        return QString();
    return date_formatter::fromSkeleton(*date, QStringLiteral("MMMd"), QTimeZone::systemTimeZone(), QLocale());
}

void appendDataInputs(const Json& inputs, const std::map<QString, DataBlock>& dataBlocks, QStringList& entries)
{
    const Json* data = objectArrayMember(inputs, "data");
    // The conditional yields a Json by value, and the loop keeps that temporary alive while it
    // runs. A missing or malformed member therefore becomes an empty loop.
    for (const Json& input : data ? *data : Json::array()) {
        const std::optional<QString> id = stringMember(input, "id");
        if (!id)
            continue;
        std::optional<QString> source = stringMember(input, "source");
        // The source recorded with the inputs wins; the block's present source only fills in when
        // none was recorded.
        if (const auto block = dataBlocks.find(*id); !source && block != dataBlocks.end())
            source = block->second.source;
        // Passing both values in one arg call replaces them in a single pass, so a "%2" inside an
        // id is not taken for a placeholder. Id "orders" with source "orders.csv" gives "#orders
        // (orders.csv)"; without a source it is "#orders".
        entries.append(source ? QStringLiteral("#%1 (%2)").arg(*id, *source) : QLatin1Char('#') + *id);
    }
}

void appendResultAndFileInputs(const Json& inputs, QStringList& entries)
{
    const Json* results = objectArrayMember(inputs, "results");
    for (const Json& input : results ? *results : Json::array()) {
        if (std::optional<QString> ref = stringMember(input, "ref"))
            entries.append(*ref);
    }
    const Json* files = objectArrayMember(inputs, "files");
    for (const Json& input : files ? *files : Json::array()) {
        const std::optional<QString> path = stringMember(input, "path");
        if (!path)
            continue;
        const std::optional<QString> modified = stringMember(input, "modifiedAt");
        const QString day = modified ? modifiedDay(*modified) : QString();
        // A file changed on March 5 reads like "prices.csv, modified Mar 5" in an English locale;
        // without a readable date only the path is listed.
        entries.append(day.isEmpty() ? *path : *path + QStringLiteral(", modified ") + day);
    }
}

} // namespace

ScientificDataset datasetFromResult(const NotebookResultRow& row)
{
    QStringList names;
    // Schema entries without a text name are skipped, so the names can be fewer than the schema's
    // entries.
    if (const std::optional<Json> schema = parsedResultJson(row.schema); schema && schema->is_array()) {
        for (const Json& column : *schema) {
            if (column.is_object()) {
                if (std::optional<QString> name = stringMember(column, "name"))
                    names.append(*name);
            }
        }
    }
    ScientificDataset dataset;
    // A preview that can't be read leaves the dataset without rows, while the schema's names can
    // still be set below.
    if (const std::optional<Json> preview = parsedResultJson(row.previewRows)) {
        if (std::optional<ScientificDataset> read = ScientificDataset::fromRecords(*preview))
            dataset = std::move(*read);
    }
    // The schema's names replace those read from the records. A result whose preview is empty thus
    // still has columns, and a chart over it can pass the field check.
    if (!names.isEmpty())
        dataset.columns = names;
    return dataset;
}

QString resultProvenance(const NotebookResultRow& row, const NotebookCellRow& cell,
                         const std::map<QString, DataBlock>& dataBlocks)
{
    // Every kind other than "sql" is described as Python.
    const QString language = cell.kind == QLatin1String("sql") ? QStringLiteral("SQL") : QStringLiteral("Python");
    QStringList entries;
    if (row.inputs) {
        if (const std::optional<Json> inputs = parsedResultJson(*row.inputs); inputs && inputs->is_object()) {
            appendDataInputs(*inputs, dataBlocks, entries);
            appendResultAndFileInputs(*inputs, entries);
        }
    }
    // Inputs that are absent, unreadable or hold nothing usable end here, and the line names the
    // producing cell instead, by its id when it has no name.
    if (entries.isEmpty())
        return language + QStringLiteral(" #") + cell.attributes.id.value_or(cell.id);
    return language + QStringLiteral(" over ") + entries.join(QStringLiteral(", "));
}

ResultRefState ResultRefState::checkingChartFields(ResolvedResult resolved, const QString& chartDefinition)
{
    const std::optional<VLSpec> decoded = VLSpec::decode(chartDefinition);
    // The field is looked for only in a definition that decodes; otherwise the data is passed on
    // as found.
    if (decoded) {
        if (std::optional<QString> field = firstMissingField(*decoded, resolved.dataset))
            return ResultRefState{FieldMissing{resolved.ref, *field}};
    }
    return ResultRefState{Resolved{std::move(resolved)}};
}

// The order of the checks decides which reason is given: an unknown cell first, then a deleted
// one, then a cell without an answer, and only with data in hand a missing field.
ResultRefState ResultRefState::resolve(const QString& ref, const QString& chartDefinition, const NotebookSnapshot& snapshot,
                                       const std::map<QString, DataBlock>& dataBlocks)
{
    const std::optional<ResultRef> parsed = ResultRef::parse(ref);
    const NotebookCellRow* cell = parsed ? referencedCell(snapshot.cells, parsed->cell) : nullptr;
    if (!cell)
        return ResultRefState{Unknown{ref}};
    if (cell->deleted)
        return ResultRefState{CellDeleted{ref, cell->id}};
    // None here is not a failure: cells of other kinds, and data cells whose block has no dataset,
    // go on to the published results.
    if (std::optional<ResolvedResult> data = dataCellResult(ref, *parsed, *cell, dataBlocks))
        return checkingChartFields(std::move(*data), chartDefinition);
    // Only the executions of results published under the name: a notebook charts many names.
    const QString published = parsed->published();
    std::set<QString> publishing;
    for (const NotebookResultRow& result : snapshot.results) {
        if (result.ref == published)
            publishing.insert(result.executionId);
    }
    // The map points into snapshot.executions, so it must not outlive the snapshot. Should an id
    // be listed twice, emplace keeps the first.
    std::map<QString, const NotebookExecutionRow*> executions;
    for (const NotebookExecutionRow& execution : snapshot.executions) {
        if (publishing.contains(execution.id))
            executions.emplace(execution.id, &execution);
    }
    const NotebookResultRow* row = latestAnswer(*parsed, snapshot, executions);
    if (!row)
        return ResultRefState{NotRun{ref, cell->id}};
    // matches already required this execution to be in the map, so the null case below is only a
    // guard.
    const auto execution = executions.find(row->executionId);
    // The row count comes from the stored row and not from the dataset, which holds just the
    // preview.
    ResolvedResult resolved{ref, datasetFromResult(*row), row->rowCount,
                            isPreviousSession(execution == executions.end() ? nullptr : execution->second,
                                              snapshot.sessions),
                            resultProvenance(*row, *cell, dataBlocks)};
    return checkingChartFields(std::move(resolved), chartDefinition);
}

} // namespace keldra
