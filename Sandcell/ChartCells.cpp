/*
 * Renders charts by running a helper in the notebook's kernel, on two paths. For a chart cell,
 * runChartCell asks the kernel which results it lacks, downloads those into the results folder,
 * renders with their guest paths, reports, and removes the files again. For the outputs of another
 * cell, renderCharts looks for rows with a Vega-Lite definition and merges a rendering into each.
 * On the first path a result that cannot be fetched is left out of the render; on the second a
 * failed render leaves its row as it was.
 */
#include "sandcell/ChartCells.h"

#include "CacheFolders.h"
#include "TransferDownload.h"
#include "sandcell/JSONLiteral.h"
#include "sandcell/NotebookFileCache.h"
#include "sandcell/RunLoopState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace sandcell {

namespace {

using Status = KernelChannel::Status;

// Both render paths fall back to this when the parameters have no chartWidth callback.
constexpr int defaultChartWidth = 720;

// Results are set to an empty list, and no sequence number or execution count is filled in, as a
// chart cell does not raise the loop's count.
ExecutionReport chartReport(const RunClaim::Entry& entry, const KernelChannel::Outcome& outcome)
{
    ExecutionReport report;
    report.order = entry.order;
    report.status = KernelChannel::toRaw(outcome.status);
    report.startedAt = outcome.startedAt;
    report.finishedAt = outcome.finishedAt;
    report.outputs = ExecutionReport::encodedRows(outcome.outputs.rows());
    report.results = std::vector<QByteArray>{};
    return report;
}

// The rendered bundle of a render's outputs, without its plain text, or none.
std::optional<JSONValue::Object> renderedBundle(const ExecutionOutputs& outputs)
{
    // The first row that carries a rendering wins and later ones are not looked at. The bundle is
    // a copy, so the outputs stay unchanged.
    for (const OutputRow& row : outputs.rows()) {
        if (!row.data || row.data->empty() || !row.data->contains(ExecutionOutputs::chartRenderMIME))
            continue;
        JSONValue::Object bundle = *row.data;
        bundle.erase(QStringLiteral("text/plain"));
        return bundle;
    }
    return std::nullopt;
}

// A data cell as the renderer reads it: CSV unless it says otherwise; its source is not sent.
JSONValue chartDataItem(const DataCellSnapshot& cell)
{
    JSONValue::Object item;
    item.emplace(QStringLiteral("id"), cell.id);
    item.emplace(QStringLiteral("format"), cell.format.value_or(QStringLiteral("csv")));
    item.emplace(QStringLiteral("body"), cell.body);
    return item;
}

// Matches by the start of the key, so its ending does not matter, and takes the first match. The
// pointer leads into the bundle and is good only while the bundle is alive and unchanged.
const JSONValue* vegaLiteSpec(const JSONValue::Object& bundle)
{
    for (const auto& [key, value] : bundle)
        if (key.startsWith(ChartCells::vegaLitePrefix))
            return &value;
    return nullptr;
}

// Into the results folder under the new name; the sandbox can write there, so never through a link.
void placeChartFile(const QString& downloaded, const QString& resultsFolder, const QString& name)
{
    QDir().mkpath(resultsFolder);
    try {
        const Descriptor from = CacheFolders::openFolder(QFileInfo(downloaded).path());
        const Descriptor to = CacheFolders::openFolder(resultsFolder);
        // The temporary folder may be on another file system than the results folder, which a bare
        // rename could not cross; move copies in that case.
        CacheFolders::move(from.get(), QFileInfo(downloaded).fileName().toUtf8(), to.get(), name.toUtf8());
    } catch (const std::system_error&) {
    }
}

} // namespace

// The argument is already JSON text. It is made a literal once more so that Python receives it as
// one string.
QString ChartCells::renderCode(const QString& argument)
{
    return QStringLiteral("__import__('keldra')._render_chart(") + jsonLiteral(argument) + u')';
}

// Builds Python that prints the marker and a JSON list of the references the kernel has no dataset
// for. Anything from an @ on is cut before the lookup: a table named sales@3 is looked up as
// sales.
QString ChartCells::missingProbeCode(const QString& refsArray)
{
    return QStringLiteral("import json as __j; __r = __import__('keldra'); print('KELDRA_MISSING ' + "
                          "__j.dumps([x for x in __j.loads(")
        + jsonLiteral(refsArray) + QStringLiteral(") if __r._table_of(x).split('@')[0] not in __r._datasets]))");
}

// None means that the kernel gave no readable answer, while an empty list means that nothing is
// missing. missingResultRefs relies on the difference.
std::optional<std::vector<QString>> ChartCells::missingIn(const QString& printed)
{
    const std::optional<QString> answer = ExecutionOutputs::markedLine(printed, missingMarker);
    if (!answer)
        return std::nullopt;
    try {
        return JSONValue::parse(answer->toUtf8()).strings();
    } catch (const JSONValue::ParseError&) {
        return std::nullopt;
    }
}

void ChartCells::removeFiles(const std::vector<QString>& files)
{
    for (const QString& file : files)
        std::remove(QFile::encodeName(file).constData());
}

QCoro::Task<Status> ChartCells::runChartCell(RunClaim::Entry entry, RunClaim claim, QString sessionId)
{
    // The results it fetches run in the kernel.
    loop_.codeSent = true;
    std::vector<QString> refs = entry.refs.value_or(std::vector<QString>{});
    std::vector<QString> missing = co_await missingResultRefs(std::move(refs));
    Fetched fetched = co_await fetchResults(std::move(missing));
    Status status = Status::ok;
    // The guest reads the fetched files by path during the render, so they are removed only after
    // it, and on both ways out: before the exception goes on, or before the status is returned.
    try {
        status = co_await renderAndReport(entry, claim, sessionId, fetched.parquet);
    } catch (...) {
        removeFiles(fetched.files);
        throw;
    }
    removeFiles(fetched.files);
    co_return status;
}

QCoro::Task<Status> ChartCells::renderAndReport(RunClaim::Entry entry, RunClaim claim, QString sessionId,
                                                JSONValue::Object parquet)
{
    const NotebookRunLoop::Parameters& p = loop_.parameters();
    const std::shared_ptr<KernelChannel> channel = loop_.channel();
    std::vector<DataCellSnapshot> data;
    if (p.dataCells)
        data = co_await p.dataCells();
    const int width = p.chartWidth ? p.chartWidth() : defaultChartWidth;
    const JSONValue argument = renderArgument(entry, data, width, std::move(parquet));
    const QString code = renderCode(QString::fromUtf8(argument.encoded()));
    const KernelChannel::Outcome outcome = co_await channel->execute(code, true);
    ExecutionReport report = chartReport(entry, outcome);
    co_await loop_.report(claim, sessionId, std::move(report));
    // A failed render is told through the report alone: with an error status the report says so
    // and the caller still gets ok. Only an interruption is passed on.
    co_return outcome.status == Status::interrupted ? Status::interrupted : Status::ok;
}

// The parquet object maps each fetched reference to its guest path, and the data cells travel
// inside the argument itself. renderRow sends a smaller argument, with only spec and width.
JSONValue ChartCells::renderArgument(const RunClaim::Entry& entry, const std::vector<DataCellSnapshot>& data, int width,
                                     JSONValue::Object parquet) const
{
    JSONValue::Array cells;
    for (const DataCellSnapshot& cell : data)
        cells.push_back(chartDataItem(cell));
    JSONValue::Object extra;
    extra.emplace(QStringLiteral("revision"), entry.revision);
    JSONValue::Object argument;
    argument.emplace(QStringLiteral("spec"), entry.source);
    argument.emplace(QStringLiteral("width"), static_cast<double>(width));
    argument.emplace(QStringLiteral("parquet"), std::move(parquet));
    argument.emplace(QStringLiteral("data"), std::move(cells));
    argument.emplace(QStringLiteral("extra"), std::move(extra));
    return argument;
}

// Only references that start with # are looked at: from #a and b, just #a is kept and the kernel
// is asked about it. With none left, the kernel is not asked at all.
QCoro::Task<std::vector<QString>> ChartCells::missingResultRefs(std::vector<QString> refs)
{
    std::vector<QString> kept;
    for (const QString& ref : refs)
        if (ref.startsWith(u'#'))
            kept.push_back(ref);
    if (kept.empty())
        co_return kept;
    const std::shared_ptr<KernelChannel> channel = loop_.channel();
    const QString array = QString::fromUtf8(JSONValue(JSONValue::Array(kept.begin(), kept.end())).encoded());
    const QString code = missingProbeCode(array);
    const KernelChannel::Outcome outcome = co_await channel->execute(code, true);
    // Without a readable answer each kept reference counts as missing, which may cost a needless
    // download but does not leave the chart without its data.
    co_return missingIn(outcome.outputs.printed()).value_or(kept);
}

QCoro::Task<ChartCells::Fetched> ChartCells::fetchResults(std::vector<QString> refs)
{
    const KernelSessionInfo& kernel = loop_.parameters().kernel;
    Fetched fetched;
    for (const QString& ref : refs) {
        const std::optional<QString> name = co_await fetchResult(ref);
        if (!name)
            continue;
        // The same file is noted under two paths: the host's, for removing it later, and the
        // guest's, for the renderer. A repeated reference is fetched again and its later file is
        // used, but both files stay on the removal list.
        fetched.files.push_back(kernel.resultsFolder + u'/' + *name);
        fetched.parquet.insert_or_assign(ref, kernel.guestResultsPath + u'/' + *name);
    }
    co_return fetched;
}

// Downloaded into a host-private folder; only a successful reply from a transfer address counts.
QCoro::Task<std::optional<QString>> ChartCells::fetchResult(QString ref)
{
    const NotebookRunLoop::Parameters& p = loop_.parameters();
    std::optional<QUrl> url;
    try {
        // A failed lookup leaves the address unset, so it takes the same way out as an address
        // that is refused.
        url = co_await p.api->resultDownloadURL(p.assetId, ref);
    } catch (...) {
    }
    if (!url || !NotebookFileCache::isTransferAddress(*url))
        co_return std::nullopt;
    // The folder and what is left in it are deleted when this object goes, so the download has to
    // be moved out before the function returns.
    const QTemporaryDir download;
    if (!download.isValid())
        co_return std::nullopt;
    const QString downloaded = download.filePath(QStringLiteral("result.parquet"));
    // Whatever body arrived is passed on: the guest reports a body that is no table itself.
    try {
        co_await downloadToFile(network_, *url, downloaded);
    } catch (...) {
        co_return std::nullopt;
    }
    // A fresh UUID for each download keeps fetched files from replacing one another in the shared
    // results folder.
    const QString name =
        QStringLiteral("chart-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".parquet");
    placeChartFile(downloaded, p.kernel.resultsFolder, name);
    co_return name;
}

QCoro::Task<ExecutionOutputs> ChartCells::renderCharts(ExecutionOutputs outputs)
{
    const NotebookRunLoop::Parameters& p = loop_.parameters();
    const int width = p.chartWidth ? p.chartWidth() : defaultChartWidth;
    for (std::size_t i = 0; i < outputs.rows().size(); ++i) {
        const OutputRow& row = outputs.rows()[i];
        // A row that already holds a rendering is skipped, so it is not rendered a second time.
        if (!row.data || row.data->contains(ExecutionOutputs::chartRenderMIME))
            continue;
        const JSONValue* definition = vegaLiteSpec(*row.data);
        if (!definition)
            continue;
        // The definition is copied because the pointer leads into a row that renderRow may change,
        // and because renderRow consumes the value it is given.
        JSONValue found = *definition;
        co_await renderRow(outputs, static_cast<qint64>(i), std::move(found), width);
    }
    co_return outputs;
}

// The outputs are taken by reference, which holds because renderCharts awaits this call and keeps
// them in its own frame meanwhile. They are touched only at the end, after a successful render.
QCoro::Task<void> ChartCells::renderRow(ExecutionOutputs& outputs, qint64 row, JSONValue definition, int width)
{
    std::optional<KernelChannel::Outcome> outcome;
    try {
        const JSONValue argument = JSONValue::Object{{"spec", std::move(definition)}, {"width", static_cast<double>(width)}};
        const QString code = renderCode(QString::fromUtf8(argument.encoded()));
        const std::shared_ptr<KernelChannel> channel = loop_.channel();
        outcome = co_await channel->execute(code, true);
    } catch (...) {
        // A chart that cannot be rendered does not fail the cell: the row keeps its definition and
        // the loop goes on to the next one.
        co_return;
    }
    if (outcome->status != Status::ok)
        co_return;
    if (const std::optional<JSONValue::Object> bundle = renderedBundle(outcome->outputs))
        outputs.merge(*bundle, row);
}

} // namespace sandcell
