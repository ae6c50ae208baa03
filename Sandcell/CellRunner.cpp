/*
 * Takes one claimed notebook entry from a running report to its final one. runEntry makes sure of
 * a session, hands chart entries to charts_, and has executeCell pass the cell's data to the guest
 * before its code. finalReport then gathers outputs, uploaded result files and file counts. The
 * steps share the loop's state (channel, stopRequested, codeSent, executionSeq), so their order
 * matters: the stop check comes after the preparation, and the sequence number rises before the
 * final report reads it.
 */
#include "sandcell/CellRunner.h"

#include "CacheFolders.h"
#include "sandcell/JSONLiteral.h"
#include "sandcell/NotebookFileCache.h"
#include "sandcell/RunLoopState.h"

#include <QCryptographicHash>

#include <unistd.h>

namespace sandcell {

namespace {

using Status = KernelChannel::Status;

ExecutionReport runningReport(const RunClaim::Entry& entry)
{
    ExecutionReport report;
    report.order = entry.order;
    report.status = QStringLiteral("running");
    report.startedAt = KernelChannel::now();
    return report;
}

// The kernel names its result files; sandboxed code chooses that text, so only one plain name
// inside the results folder is ever taken, never a path.
bool isPlainResultName(const QString& name)
{
    // The limit is in UTF-8 bytes, not characters: 128 letters of two bytes each make 256 and are
    // refused.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0))
        && name.toUtf8().size() <= 255;
}

ExecutionReport::Result reportedResult(const PublishedResult& result, std::optional<QString> storageRef)
{
    return {result.name, result.schema, result.rowCount, std::move(storageRef), result.previewRows, result.inputs};
}

} // namespace

// The entry and claim are taken by value so that they live in the coroutine's own frame across
// each suspension.
QCoro::Task<Status> CellRunner::runEntry(RunClaim::Entry entry, RunClaim claim)
{
    const QString sessionId = co_await loop_.ensureSession();
    ExecutionReport running = runningReport(entry);
    // A true answer ends the entry here as interrupted, before any of its code is sent.
    if (co_await loop_.report(claim, sessionId, std::move(running)))
        co_return Status::interrupted;
    if (entry.kind == u"chart")
        co_return co_await charts_.runChartCell(entry, claim, sessionId);
    const KernelChannel::Outcome outcome = co_await executeCell(entry);
    // Raised before finalReport copies it into the report: from 4, this entry reports 5. An entry
    // stopped before its code was sent raises it too, while chart entries have already left above.
    ++loop_.executionSeq;
    ExecutionReport final = co_await finalReport(entry, outcome);
    co_await loop_.report(claim, sessionId, std::move(final));
    // The session is ended only after the final report, which still carries its id; the callback
    // hears of it last.
    if (outcome.restarted) {
        const QString reason = QStringLiteral("restart");
        co_await loop_.endSession(reason);
        if (loop_.parameters().onSessionEnded)
            loop_.parameters().onSessionEnded(reason);
    }
    co_return outcome.status;
}

// The guest is handed the cell's data first; what `_prepare` itself answers does not matter.
QCoro::Task<KernelChannel::Outcome> CellRunner::executeCell(RunClaim::Entry entry)
{
    // This copy of the shared pointer keeps the channel alive through the waits below.
    const std::shared_ptr<KernelChannel> channel = loop_.channel();
    const QString argument = co_await prepareArgument(entry);
    const QString prepare = QStringLiteral("__import__('keldra')._prepare(") + argument + u')';
    co_await channel->execute(prepare, true);
    // An interrupt that came while the cell was being readied found nothing running in the kernel.
    if (loop_.stopRequested) {
        // One instant serves as both start and finish, so the report shows a run of no length,
        // with no execution count and no outputs.
        const KernelChannel::Instant now = KernelChannel::now();
        co_return KernelChannel::Outcome{Status::interrupted, std::nullopt, {}, now, now, false};
    }
    const QString code = cellCode(entry);
    // Set only once the stop check has passed, with no suspension between the check and sending
    // the code.
    loop_.codeSent = true;
    co_return co_await channel->execute(code, false);
}

QCoro::Task<ExecutionReport> CellRunner::finalReport(RunClaim::Entry entry, KernelChannel::Outcome outcome)
{
    ExecutionReport report;
    report.order = entry.order;
    report.status = KernelChannel::toRaw(outcome.status);
    report.executionSeq = loop_.executionSeq;
    report.executionCount = outcome.executionCount;
    report.startedAt = outcome.startedAt;
    report.finishedAt = outcome.finishedAt;
    if (loop_.rendersCharts == true) {
        const ExecutionOutputs rendered = co_await charts_.renderCharts(outcome.outputs);
        report.outputs = ExecutionReport::encodedRows(rendered.rows());
    } else {
        report.outputs = ExecutionReport::encodedRows(outcome.outputs.rows());
    }
    // Uploading also clears the files from the results folder, so it runs for a failed cell as
    // well; the line below then reports an empty list unless the status is ok.
    std::vector<QByteArray> results = co_await uploadResults(outcome.outputs.results());
    report.results = outcome.status == Status::ok ? std::move(results) : std::vector<QByteArray>{};
    report.files = loop_.newFileCounts();
    co_return report;
}

// Works through the results one at a time and keeps their order. One without a file, or whose
// upload failed, is still reported, with no storage reference.
QCoro::Task<std::vector<QByteArray>> CellRunner::uploadResults(std::vector<PublishedResult> results)
{
    std::vector<QByteArray> reported;
    for (const PublishedResult& result : results) {
        std::optional<QString> storageRef;
        if (result.parquet)
            storageRef = co_await uploadResultFile(*result.parquet);
        reported.push_back(reportedResult(result, std::move(storageRef)).encoded());
    }
    co_return reported;
}

// Only a regular file reaches the upload (the program's client opens it again without following
// links); whatever the name held is removed from the folder, a link itself rather than its target.
QCoro::Task<std::optional<QString>> CellRunner::uploadResultFile(QString name)
{
    if (!isPlainResultName(name))
        co_return std::nullopt;
    const NotebookRunLoop::Parameters& p = loop_.parameters();
    Descriptor folder;
    try {
        folder = CacheFolders::openFolder(p.kernel.resultsFolder);
    } catch (const std::system_error&) {
        co_return std::nullopt;
    }
    const QByteArray entryName = name.toUtf8();
    std::optional<QString> storageRef;
    if (CacheFolders::regularFileSize(folder.get(), entryName)) {
        // A failed upload costs only the reference: the exception stops here, so the file is still
        // unlinked and the remaining results go on.
        try {
            storageRef = co_await p.api->uploadResult(p.assetId, p.kernel.resultsFolder + u'/' + name);
        } catch (...) {
        }
    }
    ::unlinkat(folder.get(), entryName.constData(), 0);
    co_return storageRef;
}

// Gathers the cell, the notebook's data cells and the run's files into one JSON object. Its
// encoded text is then made a literal, so that the guest's call receives a single string and cell
// text is not read as code.
QCoro::Task<QString> CellRunner::prepareArgument(RunClaim::Entry entry)
{
    std::vector<DataCellSnapshot> cells;
    if (loop_.parameters().dataCells)
        cells = co_await loop_.parameters().dataCells();
    JSONValue::Array data;
    for (const DataCellSnapshot& cell : cells)
        data.push_back(dataItem(cell));
    JSONValue::Array files;
    for (const FileCellSnapshot& file : loop_.runFiles)
        files.push_back(fileItem(file));
    const JSONValue argument = JSONValue::Object{
        {"cell", JSONValue::Object{{"ref", entry.ref()}, {"kind", entry.kind}}},
        {"source", entry.source},
        {"data", std::move(data)},
        {"files", std::move(files)},
    };
    co_return jsonLiteral(QString::fromUtf8(argument.encoded()));
}

// The hash covers format and body together, so a change of either gives another: format csv with
// body a,b hashes "csv", a line feed, then "a,b". An unset format hashes as empty text before the
// line feed.
JSONValue CellRunner::dataItem(const DataCellSnapshot& cell)
{
    JSONValue::Object item{
        {"id", cell.id},
        {"body", cell.body},
        {"hash", contentHash(cell.format.value_or(QString()) + u'\n' + cell.body)},
    };
    // An unset optional leaves its key out altogether; no null is sent.
    if (cell.format)
        item.emplace(QStringLiteral("format"), *cell.format);
    if (cell.source)
        item.emplace(QStringLiteral("source"), *cell.source);
    return item;
}

// The path is the file's place as the guest sees it, built from guestWorkPath and not from a host
// folder.
JSONValue CellRunner::fileItem(const FileCellSnapshot& file) const
{
    JSONValue::Object item{
        {"id", file.id},
        {"fileId", file.fileId},
        {"name", file.name},
        {"format", file.format},
        {"sha256", file.sha256},
        {"path", loop_.parameters().kernel.guestWorkPath + u'/' + NotebookFileCache::folderPath + u'/' + file.fileName()},
    };
    if (file.source)
        item.emplace(QStringLiteral("source"), *file.source);
    if (file.attachedAt)
        item.emplace(QStringLiteral("attachedAt"), *file.attachedAt);
    return item;
}

// Keeps 12 of the digest's 32 bytes, which gives 24 hex digits.
QString CellRunner::contentHash(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).first(12).toHex());
}

// SQL text travels as a string argument of a helper call, while other kinds are sent as they
// stand. Chart entries do not come this way, since runEntry hands them over earlier.
QString CellRunner::cellCode(const RunClaim::Entry& entry)
{
    if (entry.kind == u"sql")
        return QStringLiteral("__import__('keldra')._run_sql(") + jsonLiteral(entry.source) + u')';
    return entry.source;
}

} // namespace sandcell
