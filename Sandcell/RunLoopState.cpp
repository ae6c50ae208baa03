/*
 * Keeps what a notebook run loop carries from one run to the next: the kernel session, the chart
 * capability, the files of the current run and the row counts already handed out. ensureSession
 * opens a session on demand and endSession forgets it. stageFiles fills runFiles, which
 * newFileCounts later reads, so staging has to come first. Where failures are swallowed or turned
 * into text, CancelledError is still rethrown, so cancelling reaches the caller.
 */
#include "sandcell/RunLoopState.h"

#include "sandcell/CancelledError.h"
#include "sandcell/KernelChannel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace sandcell {

namespace {

// The entry the report stands for: the lowest order, the first of equal ones.
const RunClaim::Entry& firstEntry(const RunClaim& claim)
{
    // The manifest must not be empty, since min_element would then return end() and the
    // dereference would be invalid.
    return *std::min_element(claim.manifest.begin(), claim.manifest.end(),
                             [](const RunClaim::Entry& a, const RunClaim::Entry& b) { return a.order < b.order; });
}

// Builds a finished error report for code that never ran, so start and finish share one instant.
// The message serves as both the error value and a one-line traceback.
ExecutionReport unavailableReport(qint64 order, const QString& message)
{
    OutputRow row;
    row.outputType = QStringLiteral("error");
    row.ename = QStringLiteral("DataFileUnavailable");
    row.evalue = message;
    row.traceback = std::vector<QString>{message};
    const KernelChannel::Instant now = KernelChannel::now();
    ExecutionReport report;
    report.order = order;
    report.status = QStringLiteral("error");
    report.startedAt = now;
    report.finishedAt = now;
    report.outputs = ExecutionReport::encodedRows({row});
    report.results = std::vector<QByteArray>{};
    return report;
}

} // namespace

RunLoopState::RunLoopState(NotebookRunLoop::Parameters parameters, QNetworkAccessManager* network,
                           QString stagingFolder)
    : parameters_(std::move(parameters)), network_(network), stagingFolder_(std::move(stagingFolder))
{
}

QString RunLoopState::stagingFolderFor(const QString& workFolder)
{
    // cleanPath drops a trailing slash first: "/a/work/" becomes "/a/work", whose parent gives
    // "/a/staging". Without it, path() would return "/a/work" and staging would land inside the
    // work folder.
    return QFileInfo(QDir::cleanPath(workFolder)).path() + QStringLiteral("/staging");
}

QCoro::Task<QString> RunLoopState::ensureSession()
{
    // A copy: GCC 12 moves from what co_return names, members included.
    if (sessionId_)
        co_return QString(*sessionId_);
    // This comes after the session test, so a retired state still returns a session it already
    // holds but opens no new one.
    if (retired_)
        throw KernelChannel::ChannelError(KernelChannel::ChannelError::Code::closed);
    const NotebookRunLoop::Parameters& p = parameters_;
    QString id = co_await p.api->startSession(p.assetId, p.deviceId, p.kernel.imageDigest);
    sessionId_ = id;
    // The sequence belongs to the session, so a new session starts it from zero again.
    executionSeq = 0;
    co_return id;
}

QCoro::Task<void> RunLoopState::endSession(QString reason)
{
    if (!sessionId_)
        co_return;
    QString id = *sessionId_;
    // Cleared before the await, so while the request is pending a second endSession returns at
    // once. The id stays forgotten even if the request fails.
    sessionId_.reset();
    try {
        co_await parameters_.api->endSession(parameters_.assetId, id, reason);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
    }
}

QCoro::Task<std::vector<QString>> RunLoopState::capabilities()
{
    // The answer is kept once known. A probe that could not run yields nullopt, which leaves the
    // field unset so that the next call tries again.
    if (!rendersCharts)
        rendersCharts = co_await probeCharts();
    if (rendersCharts.value_or(false))
        co_return std::vector<QString>{QStringLiteral("charts")};
    co_return std::vector<QString>{};
}

QCoro::Task<std::optional<bool>> RunLoopState::probeCharts()
{
    const std::shared_ptr<KernelChannel> channel = parameters_.kernel.channel;
    // A missing or busy channel says nothing about charts, so it gives nullopt rather than false,
    // which would be remembered.
    if (!channel || channel->isBusy())
        co_return std::nullopt;
    try {
        const KernelChannel::Outcome outcome = co_await channel->execute(chartProbeCode, true);
        co_return outcome.outputs.printed().contains(QStringLiteral("KELDRA_CHARTS True"));
    } catch (const KernelChannel::ChannelError&) {
        co_return std::nullopt;
    }
}

NotebookFileCache RunLoopState::fileCache() const
{
    // The callback holds its own copies of the API pointer and asset id, so it does not depend on
    // this object's lifetime.
    const std::shared_ptr<NotebookRunAPI> api = parameters_.api;
    const QString assetId = parameters_.assetId;
    return NotebookFileCache(parameters_.kernel.workFolder, static_cast<qint64>(parameters_.kernel.quotaBytes),
                             network_, [api, assetId](QString fileId) { return api->fileDownloadURL(assetId, fileId); },
                             stagingFolder_);
}

// Returns nullopt when the files are ready and a message for the user when they are not. Errors
// from fileCells or removeUnused lie outside the try block and reach the caller as exceptions.
QCoro::Task<std::optional<QString>> RunLoopState::stageFiles()
{
    // Emptied first so that a failing fileCells cannot leave the previous run's files in place.
    runFiles.clear();
    if (parameters_.fileCells)
        runFiles = co_await parameters_.fileCells();
    const NotebookFileCache cache = fileCache();
    // Runs even for an empty list, so files of earlier runs are cleared when the notebook no
    // longer uses any.
    cache.removeUnused(runFiles, QDateTime::currentDateTimeUtc());
    if (runFiles.empty())
        co_return std::nullopt;
    try {
        co_await cache.ensure(runFiles, QDateTime::currentDateTimeUtc());
    } catch (const NotebookFileCache::CacheError& error) {
        co_return error.userMessage();
    } catch (const CancelledError&) {
        throw;
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

// Best effort: a session that cannot be opened or a report that cannot be sent ends the call
// quietly. One report, under the lowest order in the manifest, stands for the whole claim.
QCoro::Task<void> RunLoopState::reportFilesUnavailable(RunClaim claim, QString message)
{
    if (claim.manifest.empty())
        co_return;
    const qint64 order = firstEntry(claim).order;
    QString sessionId;
    try {
        sessionId = co_await ensureSession();
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        co_return;
    }
    try {
        co_await parameters_.api->reportExecution(claim.runId, claim.attemptId, sessionId,
                                                  parameters_.kernel.imageDigest, unavailableReport(order, message));
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
    }
}

// A kernel with no channel passes this test; channel() is what throws for it.
bool RunLoopState::canRun() const
{
    return !retired_ && !(parameters_.kernel.channel && parameters_.kernel.channel->isLost());
}

std::shared_ptr<KernelChannel> RunLoopState::channel() const
{
    if (!parameters_.kernel.channel)
        throw KernelChannel::ChannelError(KernelChannel::ChannelError::Code::closed);
    return parameters_.kernel.channel;
}

// Returns true when the answer tells the loop to stop, and records lostRun as the cause. Failures
// to send are not caught here.
QCoro::Task<bool> RunLoopState::report(RunClaim claim, QString sessionId, ExecutionReport execution)
{
    const PostAnswer answer = co_await parameters_.api->reportExecution(claim.runId, claim.attemptId, sessionId,
                                                                        parameters_.kernel.imageDigest, execution);
    if (!answer.stop)
        co_return false;
    stopRequested = lostRun;
    co_return true;
}

std::vector<ExecutionReport::FileCount> RunLoopState::newFileCounts()
{
    const NotebookFileCache cache = fileCache();
    std::vector<ExecutionReport::FileCount> counts;
    for (const FileCellSnapshot& file : runFiles) {
        // An id is marked only after its count is known. A file without an exact count is
        // therefore asked about again on the next call, while a counted one is not reported twice.
        if (countedFiles_.contains(file.fileId))
            continue;
        const std::optional<qint64> rows = cache.exactRowCount(file);
        if (!rows)
            continue;
        countedFiles_.insert(file.fileId);
        counts.push_back({file.fileId, *rows});
    }
    return counts;
}

} // namespace sandcell
