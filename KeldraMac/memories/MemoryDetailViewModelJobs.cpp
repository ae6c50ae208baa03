// Summary, transcript rebuild and deletion, followed through the row.

#include "memories/MemoryDetailViewModel.h"

#include "api/APIError.h"
#include "api/catalog/AdapterEndpoints.h"
#include "api/catalog/MemoryEndpoints.h"
#include "app/MemoryTypeContextPack.h"
#include "core/Detached.h"
#include "core/Graphemes.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

// Runs the memory's long jobs: summary, transcript rebuild and deletion. Summary and rebuild share
// one path: read the row's current state, send the request, then watch the local row until it
// reports the end, each with its own observer and running flag. The state has to be read before
// the request goes out, because followRow() uses it to tell the previous job's result from the new
// one. Deletion follows no row and ends with its request, or with the local clean-up after it.
const QString jobsTable = QStringLiteral("transcript");
// A transcript with fewer characters than this (but some) gives nothing worth summarising.
constexpr int shortestSummarizable = 140;
const QString localSyncUnavailable = QStringLiteral("Local sync unavailable");

// Keeps SQL NULL apart from an empty string, which matters when followRow() compares whole row
// states.
std::optional<QString> jobsColumnText(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    return QString::fromStdString(column.getString());
}

// The row's processing columns as the status observer reads them; none without a database, a row or
// a successful read.
QCoro::Task<void> readJobRowState(std::shared_ptr<AppDatabase> database, QString id,
                                  std::optional<ProcessingStatusObserver::TrackedState>& state)
{
    if (!database)
        co_return;
    auto reading = database->dbQueue()->readAsync([key = id.toStdString()](SQLite::Database& db) {
        // SQLite counts bound parameters from 1 but result columns from 0, so the column order
        // here has to match the indices used below.
        SQLite::Statement select(db, R"(SELECT "processingStatus", "progress", "data" FROM "transcript" WHERE "id" = ?)");
        select.bind(1, key);
        if (!select.executeStep())
            return std::optional<ProcessingStatusObserver::TrackedState>();
        return std::optional<ProcessingStatusObserver::TrackedState>(ProcessingStatusObserver::TrackedState{
            jobsColumnText(select.getColumn(0)), jobsColumnText(select.getColumn(1)), jobsColumnText(select.getColumn(2))});
    });
    try {
        state = co_await std::move(reading);
    } catch (const std::exception&) {
        // A failed read counts as no earlier state, so the job still goes ahead and followRow()
        // accepts the first report it gets.
        state.reset();
    }
}

QCoro::Task<void> requestSummary(std::shared_ptr<APIClient> client, QString id, MemorySummarizeBody body)
{
    const MemoryEndpoints endpoints(*client);
    auto sending = endpoints.summarizeMemory(std::move(id), std::move(body));
    co_await std::move(sending);
}

// The reply is written through a reference, so the caller's variable has to live until this task
// ends. Nothing is written when the request throws.
QCoro::Task<void> requestRebuild(std::shared_ptr<APIClient> client, QString id, bool overwriteEdits,
                                 RetranscribeResponse& reply)
{
    const MemoryEndpoints endpoints(*client);
    auto sending = endpoints.retranscribeMemory(std::move(id), std::nullopt, overwriteEdits);
    reply = co_await std::move(sending);
}

// The clock is held by reference across the await and has to outlive the task.
QCoro::Task<void> requestDeletion(std::shared_ptr<APIClient> client, QString id, const Clock& clock)
{
    const AdapterEndpoints adapter(*client);
    auto sending = adapter.deleteAdapterTranscript(std::move(id), clock);
    co_await std::move(sending);
}

// Deleting an id that has no row is no error in SQL, so a row already gone needs no check. The
// database has to be non-null; deleteMemory() tests it first.
QCoro::Task<void> removeLocalMemoryRow(std::shared_ptr<AppDatabase> database, QString id)
{
    auto removing = database->dbQueue()->writeAsync([key = id.toStdString()](SQLite::Database& db) {
        SQLite::Statement remove(db, "DELETE FROM transcript WHERE id = ?");
        remove.bind(1, key);
        remove.exec();
    });
    co_await std::move(removing);
}

// The observer's callback has to return a task; this one has nothing to wait for.
QCoro::Task<void> reportHandled()
{
    co_return;
}

using JobStatusHandler = std::function<void(MemoryDetailViewModel&, const ProcessingStatusChange&)>;

// Ends a followed job when its row reports "done" or "failed"; any other report lets it run on.
JobStatusHandler endingOnTerminalReport(ProcessingStatusObserver* (MemoryDetailViewModel::*observer)() const,
                                        void (MemoryDetailViewModel::*setRunning)(bool),
                                        void (MemoryDetailViewModel::*setError)(std::optional<QString>),
                                        QString failedText, std::function<void(MemoryDetailViewModel&)> afterDone = {})
{
    // Everything is captured by copy, since the handler runs long after this function has
    // returned. The model comes in as an argument, so the handler does not keep it alive or point
    // to it.
    return [=](MemoryDetailViewModel& model, const ProcessingStatusChange& change) {
        const bool done = change.status == QLatin1String("done");
        if (!done && change.status != QLatin1String("failed"))
            return;
        (model.*observer)()->stop();
        // The error text comes from the row's progress column when progressError() finds one
        // there, and is failedText otherwise.
        if (!done)
            (model.*setError)(MemoryDetailViewModel::progressError(change.progress).value_or(failedText));
        (model.*setRunning)(false);
        // Runs last, when the observer is stopped and the running flag is already down.
        if (done && afterDone)
            afterDone(model);
    };
}

} // namespace

// Returns once the request is accepted and the row is being followed, not when the summary is
// finished. The running flag stays up until the row's handler or cancelSummarize() lowers it.
QCoro::Task<void> MemoryDetailViewModel::summarize()
{
    if (isSummarizing_ || !apiClient_)
        co_return;
    const int length = characterCount(transcriptText());
    // Lengths 1 to 139 are refused; 140 passes. Zero passes too, so a memory whose transcript text
    // is empty here is still sent to the backend.
    if (length > 0 && length < shortestSummarizable) {
        setSummarizeError(QStringLiteral("This recording is too short to summarize."));
        co_return;
    }
    // Raised before the first await, so that a second call returns at the check above.
    setIsSummarizing(true);
    setSummarizeError(std::nullopt);
    const Bound bound(this);

    // The row still shows the last job's end until sync brings this one's start: remember it, so that
    // the old "done" does not end the new summary at once.
    std::optional<RowState> before;
    auto reading = readJobRowState(database_, memoryId_, before);
    co_await bound(std::move(reading));

    MemorySummarizeBody body{std::nullopt, selection_.captureType, selection_.captureInputs, true};
    std::exception_ptr failure;
    auto sending = requestSummary(apiClient_, memoryId_, std::move(body));
    co_await bound(keepingFailure(std::move(sending), failure));
    if (!isSummarizing_)
        co_return; // cancelled meanwhile
    if (failure) {
        setSummarizeError(userMessage(failure));
        setIsSummarizing(false);
        co_return;
    }
    // The backend has accepted the job by now, but without a database there is no row to show its
    // end, and the flag would stay up for good.
    if (!database_) {
        setSummarizeError(localSyncUnavailable);
        setIsSummarizing(false);
        co_return;
    }
    // A finished summary also reloads the potential actions.
    followRow(statusObserver_, std::move(before),
              endingOnTerminalReport(&MemoryDetailViewModel::statusObserver, &MemoryDetailViewModel::setIsSummarizing,
                                     &MemoryDetailViewModel::setSummarizeError, QStringLiteral("Summarization failed"),
                                     [](MemoryDetailViewModel& model) { model.startPotentialActionsReload(); }));
}

// The first call passes false. If the backend answers that the transcript was edited, the
// confirmation flag is raised instead of an error, and a call with true then lets the rebuild
// overwrite the edits.
QCoro::Task<void> MemoryDetailViewModel::retranscribe(bool confirmed)
{
    if (isRetranscribing_ || !apiClient_)
        co_return;
    setIsRetranscribing(true);
    setRetranscribeError(std::nullopt);
    setRetranscribeNotice(std::nullopt);
    setRetranscribeNeedsConfirmation(false);
    const Bound bound(this);

    std::optional<RowState> before;
    auto reading = readJobRowState(database_, memoryId_, before);
    co_await bound(std::move(reading));

    RetranscribeResponse reply;
    std::exception_ptr failure;
    auto sending = requestRebuild(apiClient_, memoryId_, confirmed, reply);
    co_await bound(keepingFailure(std::move(sending), failure));
    if (failure) {
        setIsRetranscribing(false);
        bool edited = false;
        // The captured exception is rethrown only to learn its type; anything but an APIError
        // leaves edited false and is shown as an ordinary error.
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& error) {
            edited = error.isTranscriptEdited();
        } catch (...) {
        }
        if (edited)
            setRetranscribeNeedsConfirmation(true);
        else
            setRetranscribeError(describe(failure));
        co_return;
    }
    if (reply.reattributed == false)
        setRetranscribeNotice(retranscribeNoticeText(reply.reason));
    // Without a started summary no job will report through the row, so the rebuild ends here. The
    // same exit serves a cancel that came during the request.
    if (reply.summaryStarted == false || !isRetranscribing_) {
        setIsRetranscribing(false);
        co_return;
    }
    if (!database_) {
        setRetranscribeError(localSyncUnavailable);
        setIsRetranscribing(false);
        co_return;
    }
    // Uses its own observer, so a rebuild and a summary can be followed side by side without
    // stopping each other.
    followRow(retranscribeObserver_, std::move(before),
              endingOnTerminalReport(&MemoryDetailViewModel::retranscribeObserver,
                                     &MemoryDetailViewModel::setIsRetranscribing,
                                     &MemoryDetailViewModel::setRetranscribeError,
                                     QStringLiteral("Retranscription failed")));
}

// Ends only the following on this side; nothing is sent to the backend. When the request is still
// under way there may be no observer yet, and the lowered flag tells summarize() not to start one.
void MemoryDetailViewModel::cancelSummarize()
{
    if (statusObserver_)
        statusObserver_->stop();
    setIsSummarizing(false);
}

// Works as cancelSummarize() does: retranscribe() checks the lowered flag after its request.
void MemoryDetailViewModel::cancelRetranscribe()
{
    if (retranscribeObserver_)
        retranscribeObserver_->stop();
    setIsRetranscribing(false);
}

// When the backend confirms, the local row is not touched here. Any failure but a 404 is shown and
// leaves the memory undeleted.
QCoro::Task<void> MemoryDetailViewModel::deleteMemory()
{
    if (!apiClient_)
        co_return;
    const Bound bound(this);
    std::exception_ptr failure;
    auto sending = requestDeletion(apiClient_, memoryId_, *clock_);
    co_await bound(keepingFailure(std::move(sending), failure));
    if (!failure) {
        setIsDeleted(true);
        co_return;
    }
    if (!isServerStatus(failure, 404)) {
        setError(describe(failure));
        co_return;
    }
    // The backend no longer knows the memory: nothing is left to keep locally either.
    if (database_) {
        // A failed removal is caught here and does not keep the memory from being marked deleted.
        std::exception_ptr unwritten;
        auto removing = removeLocalMemoryRow(database_, memoryId_);
        co_await bound(keepingFailure(std::move(removing), unwritten));
    }
    setIsDeleted(true);
}

// No value means there is nothing to judge: a summary is being made here or according to sync, the
// memory is a text note, or neither a provenance nor a summary text exists.
std::optional<SummaryStaleness> MemoryDetailViewModel::summaryStaleness() const
{
    if (isSummarizing_ || summaryInProgressFromSync_)
        return std::nullopt;
    if (memory_type::fromCaptureType(selection_.captureType) == MemoryType::textNote)
        return std::nullopt;
    const bool hasSummaryText = detail_ && detail_->summary.text && !detail_->summary.text->isEmpty();
    if (!summaryProvenance_ && !hasSummaryText)
        return std::nullopt;
    // The namespace is needed: inside the class the bare name finds this method, not the free
    // function.
    return keldra::summaryStaleness(summaryProvenance_, selection_);
}

// A missing or unknown reason gets the last, general sentence.
QString MemoryDetailViewModel::retranscribeNoticeText(const std::optional<QString>& reason)
{
    if (reason == QLatin1String("no-sidecar"))
        return QStringLiteral("This recording has no saved audio levels, so only the summary was refreshed.");
    if (reason == QLatin1String("no-system-frames") || reason == QLatin1String("system-never-active"))
        return QStringLiteral(
            "This recording has no system audio to tell speakers apart, so the transcript was left as it was.");
    return QStringLiteral("The transcript could not be rebuilt from this recording, so only the summary was refreshed.");
}

// Replaces the observer in the slot and passes row reports on to the handler, holding back those
// that still equal the state read before the request.
void MemoryDetailViewModel::followRow(std::shared_ptr<ProcessingStatusObserver>& slot, std::optional<RowState> before,
                                      StatusHandler handler)
{
    // The old observer is stopped before it is replaced, so two do not feed the same job.
    if (slot)
        slot->stop();
    slot = std::make_shared<ProcessingStatusObserver>(database_, jobsTable);
    // The slot is recognised by its address; the signal belongs to the summary's observer alone.
    if (&slot == &statusObserver_)
        emit statusObserverChanged();
    // Shared, because the callback's captures are const while it has to remember across reports
    // that the row has moved. With no earlier state it starts true, and the first report counts.
    auto moved = std::make_shared<bool>(!before);
    slot->start(memoryId_, [model = QPointer<MemoryDetailViewModel>(this), before = std::move(before), moved,
                            handler = std::move(handler)](ProcessingStatusChange change) {
        if (!*moved) {
            // With "done" remembered, an identical "done" is skipped. Once any of the three
            // columns differs, that report and all later ones pass, even one that equals the old
            // state again.
            if (RowState{change.status, change.progress, change.data} == *before)
                return reportHandled();
            *moved = true;
        }
        // The observer may report after the model is gone; the QPointer is null then and the
        // report is dropped.
        if (model)
            handler(*model, change);
        return reportHandled();
    });
}

} // namespace keldra
