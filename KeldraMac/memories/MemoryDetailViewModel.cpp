// State, load and observation of one memory.

#include "memories/MemoryDetailViewModel.h"

#include "api/catalog/MemoryEndpoints.h"
#include "core/AssignChanged.h"
#include "core/Detached.h"
#include "core/ServerDate.h"
#include "core/ShapePause.h"
#include "memories/MemoryRecordItem.h"
#include "recording/NoteSyncing.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/TranscriptRecord.h"
#include "storage/ValueObservation.h"
#include "sync/DetailShapeSubscribing.h"
#include "sync/ProcessingStatusObserver.h"

#include <QCoreApplication>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

// This pair names the memory's row to the detail sync. startDetailSync() and stopDetailSync() must
// be given the same pair and id, or the stop would not match the start.
const QString detailTable = QStringLiteral("transcript");
const QString detailColumn = QStringLiteral("id");
const QString modelTag = QStringLiteral("MemoryDetailViewModel");

using RowObservation = ValueObservation<std::optional<TranscriptRecord>>;

// Used by the observation and by the single read after catch-up, so both get the row in the same
// form. None means that no row has the id.
std::optional<TranscriptRecord> fetchMemoryRow(SQLite::Database& db, const QByteArray& id)
{
    SQLite::Statement query(db, "SELECT * FROM transcript WHERE id = ?");
    query.bind(1, id.constData());
    if (!query.executeStep())
        return std::nullopt;
    return TranscriptRecord::fromRow(query);
}

// The result goes into a variable of the awaiting caller, which has to outlive the read. That
// leaves a task without a value, the form handleDetailCaughtUp() wraps in keepingFailure().
QCoro::Task<void> readMemoryRow(std::shared_ptr<AppDatabase> database, QByteArray id,
                                std::optional<TranscriptRecord>& row)
{
    auto reading = database->dbQueue()->readAsync([id](SQLite::Database& db) { return fetchMemoryRow(db, id); });
    row = co_await std::move(reading);
}

// The client's handle is a parameter by value, so it stays in this frame while the request runs.
// If the request throws, notes is left as it was.
QCoro::Task<void> fetchServerNotes(std::shared_ptr<APIClient> client, QString id, std::optional<QString>& notes)
{
    const MemoryEndpoints endpoints(*client);
    auto fetching = endpoints.memory(std::move(id));
    notes = (co_await std::move(fetching)).notes;
}

} // namespace

// Suspends a caller of waitForPresentation() until the waiters are resumed.
class MemoryDetailViewModel::PresentationWaiter {
public:
    explicit PresentationWaiter(MemoryDetailViewModel& model) : model_(model) {}

    // Never ready: waitForPresentation() has already decided that there is something to wait for.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Only the bare handle is kept. Whoever empties the list must resume each handle exactly
        // once: a forgotten one leaves its caller suspended for good, and a second resume is
        // undefined behaviour.
        model_.presentationWaiters_.push_back(waiting);
        emit model_.presentationWaitersChanged();
    }
    void await_resume() const noexcept {}

private:
    MemoryDetailViewModel& model_;
};

// Members are initialised in the order of their declaration, so apiClient_ has to be declared
// before noteService_, which is made from it. The parameter itself is already moved from at that
// point. Without a client there is no note service.
MemoryDetailViewModel::MemoryDetailViewModel(QString memoryId, std::shared_ptr<APIClient> apiClient, bool isFavorite,
                                             const Clock& clock, QObject* parent)
    : QObject(parent)
    , clock_(&clock)
    , isFavorite_(isFavorite)
    , apiClient_(std::move(apiClient))
    , noteService_(apiClient_ ? NoteSyncing::through(apiClient_) : nullptr)
    , memoryId_(std::move(memoryId))
    , creationRetryDelays_{std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(30),
                           std::chrono::seconds(60)}
    , sleep_(pauseOnTimer)
{
    potentialActions_ = makePotentialActions();
    captureTyping_.waitForPauseOnly();
    connect(&captureTyping_, &TypingSaveTimer::due, this, &MemoryDetailViewModel::sendCaptureSelection);
}

MemoryDetailViewModel::~MemoryDetailViewModel()
{
    releaseNotesClaim();
    // The tasks are only asked to stop. Unlike stopTask(), this neither resets the handles nor
    // emits a signal, as the object is going away.
    for (TaskHandle* task : {&detailObservationTask_, &detailReadyTimeoutTask_, &captureSaveTask_, &creationRetryTask_}) {
        if (*task)
            (*task)->request_stop();
    }
    if (statusObserver_)
        statusObserver_->stop();
    // Callers still waiting return; they find the model gone through their own guards.
    for (const std::coroutine_handle<> waiting : std::exchange(presentationWaiters_, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [waiting] { waiting.resume(); });
}

// ---- Setters -----------------------------------------------------------------------------------

void MemoryDetailViewModel::setShell(Shell shell)
{
    assignChanged(*this, shell_, std::move(shell), &MemoryDetailViewModel::shellChanged);
}

// Assigns without comparing, so detailChanged goes out on each call. The titles are read as
// optionals before the move: going from no detail to one titled "Plan" counts as a change and
// drops the given title, while a new detail with the same title keeps it.
void MemoryDetailViewModel::setDetail(std::optional<MemoryDetailResponse> detail)
{
    const std::optional<QString> oldTitle = detail_ ? std::optional(detail_->title) : std::nullopt;
    const std::optional<QString> newTitle = detail ? std::optional(detail->title) : std::nullopt;
    detail_ = std::move(detail);
    emit detailChanged();
    if (oldTitle != newTitle)
        setGivenTitle(std::nullopt);
}

void MemoryDetailViewModel::setGivenTitle(std::optional<QString> title)
{
    assignChanged(*this, givenTitle_, std::move(title), &MemoryDetailViewModel::givenTitleChanged);
}

void MemoryDetailViewModel::setKnownTextNote(bool known)
{
    assignChanged(*this, knownTextNote_, known, &MemoryDetailViewModel::knownTextNoteChanged);
}

void MemoryDetailViewModel::setIsLoading(bool isLoading)
{
    assignChanged(*this, isLoading_, isLoading, &MemoryDetailViewModel::isLoadingChanged);
}

void MemoryDetailViewModel::setError(std::optional<QString> error)
{
    assignChanged(*this, error_, std::move(error), &MemoryDetailViewModel::errorChanged);
}

void MemoryDetailViewModel::setDidTimeout(bool didTimeout)
{
    assignChanged(*this, didTimeout_, didTimeout, &MemoryDetailViewModel::didTimeoutChanged);
}

// The notes are journalled before notesChanged goes out, on each call and not just for a new text.
// Local text equal to the base means that no edit is pending, so the claim on the notes is given
// up.
void MemoryDetailViewModel::setNotes(EditedText notes)
{
    notes_ = std::move(notes);
    journalNotes();
    if (notes_.local == notes_.base)
        releaseNotesClaim();
    emit notesChanged();
}

void MemoryDetailViewModel::setIsSavingNotes(bool isSaving)
{
    assignChanged(*this, isSavingNotes_, isSaving, &MemoryDetailViewModel::isSavingNotesChanged);
}

void MemoryDetailViewModel::setNotesSaveFailed(bool failed)
{
    assignChanged(*this, notesSaveFailed_, failed, &MemoryDetailViewModel::notesSaveFailedChanged);
}

void MemoryDetailViewModel::setNotesSyncMessage(std::optional<QString> message)
{
    assignChanged(*this, notesSyncMessage_, std::move(message), &MemoryDetailViewModel::notesSyncMessageChanged);
}

void MemoryDetailViewModel::setServerNotesFetched(bool fetched)
{
    assignChanged(*this, serverNotesFetched_, fetched, &MemoryDetailViewModel::serverNotesFetchedChanged);
}

void MemoryDetailViewModel::setAttendees(QStringList attendees)
{
    assignChanged(*this, attendees_, std::move(attendees), &MemoryDetailViewModel::attendeesChanged);
}

void MemoryDetailViewModel::setPendingAttendees(std::optional<QStringList> attendees)
{
    assignChanged(*this, pendingAttendees_, std::move(attendees), &MemoryDetailViewModel::pendingAttendeesChanged);
}

void MemoryDetailViewModel::setSyncedAttendees(QStringList attendees)
{
    assignChanged(*this, syncedAttendees_, std::move(attendees), &MemoryDetailViewModel::syncedAttendeesChanged);
}

void MemoryDetailViewModel::setAttendeesSaveError(std::optional<QString> error)
{
    assignChanged(*this, attendeesSaveError_, std::move(error), &MemoryDetailViewModel::attendeesSaveErrorChanged);
}

void MemoryDetailViewModel::setIsSummarizing(bool isSummarizing)
{
    assignChanged(*this, isSummarizing_, isSummarizing, &MemoryDetailViewModel::isSummarizingChanged);
}

void MemoryDetailViewModel::setSummaryInProgressFromSync(bool inProgress)
{
    assignChanged(*this, summaryInProgressFromSync_, inProgress,
                  &MemoryDetailViewModel::summaryInProgressFromSyncChanged);
}

void MemoryDetailViewModel::setSelection(CaptureSelection selection)
{
    assignChanged(*this, selection_, std::move(selection), &MemoryDetailViewModel::selectionChanged);
}

void MemoryDetailViewModel::setSyncedSelection(CaptureSelection selection)
{
    assignChanged(*this, syncedSelection_, std::move(selection), &MemoryDetailViewModel::syncedSelectionChanged);
}

void MemoryDetailViewModel::setPendingSelection(std::optional<CaptureSelection> selection)
{
    assignChanged(*this, pendingSelection_, std::move(selection), &MemoryDetailViewModel::pendingSelectionChanged);
}

void MemoryDetailViewModel::setCaptureSaveError(std::optional<QString> error)
{
    assignChanged(*this, captureSaveError_, std::move(error), &MemoryDetailViewModel::captureSaveErrorChanged);
}

void MemoryDetailViewModel::setSummaryProvenance(std::optional<SummaryProvenance> provenance)
{
    assignChanged(*this, summaryProvenance_, std::move(provenance), &MemoryDetailViewModel::summaryProvenanceChanged);
}

void MemoryDetailViewModel::setCaptureSaveTask(TaskHandle task)
{
    assignChanged(*this, captureSaveTask_, std::move(task), &MemoryDetailViewModel::captureSaveTaskChanged);
}

void MemoryDetailViewModel::setSummarizeError(std::optional<QString> error)
{
    assignChanged(*this, summarizeError_, std::move(error), &MemoryDetailViewModel::summarizeErrorChanged);
}

void MemoryDetailViewModel::setIsRetranscribing(bool isRetranscribing)
{
    assignChanged(*this, isRetranscribing_, isRetranscribing, &MemoryDetailViewModel::isRetranscribingChanged);
}

void MemoryDetailViewModel::setRetranscribeError(std::optional<QString> error)
{
    assignChanged(*this, retranscribeError_, std::move(error), &MemoryDetailViewModel::retranscribeErrorChanged);
}

void MemoryDetailViewModel::setRetranscribeNeedsConfirmation(bool needsConfirmation)
{
    assignChanged(*this, retranscribeNeedsConfirmation_, needsConfirmation,
                  &MemoryDetailViewModel::retranscribeNeedsConfirmationChanged);
}

void MemoryDetailViewModel::setRetranscribeNotice(std::optional<QString> notice)
{
    assignChanged(*this, retranscribeNotice_, std::move(notice), &MemoryDetailViewModel::retranscribeNoticeChanged);
}

void MemoryDetailViewModel::setIsFavorite(bool isFavorite)
{
    assignChanged(*this, isFavorite_, isFavorite, &MemoryDetailViewModel::isFavoriteChanged);
}

void MemoryDetailViewModel::setIsDeleted(bool isDeleted)
{
    assignChanged(*this, isDeleted_, isDeleted, &MemoryDetailViewModel::isDeletedChanged);
}

void MemoryDetailViewModel::setNoteService(std::shared_ptr<NoteSyncing> service)
{
    assignChanged(*this, noteService_, std::move(service), &MemoryDetailViewModel::noteServiceChanged);
}

// The former observer is not stopped here; the destructor stops the one held at that time.
void MemoryDetailViewModel::setStatusObserver(std::shared_ptr<ProcessingStatusObserver> observer)
{
    assignChanged(*this, statusObserver_, std::move(observer), &MemoryDetailViewModel::statusObserverChanged);
}

// The order counts: the claim is released while the old database is still set, then the creation
// is journalled and the draft notes are restored with the new one in place, and the signal comes
// last. Setting the same database again does nothing, so drafts are not restored a second time
// over newer edits.
void MemoryDetailViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    if (database == database_)
        return;
    releaseNotesClaim();
    database_ = std::move(database);
    journalCreation();
    restoreDraftNotes();
    emit databaseChanged();
}

void MemoryDetailViewModel::setShapeSyncManager(std::shared_ptr<DetailShapeSubscribing> manager)
{
    assignChanged(*this, shapeSyncManager_, std::move(manager), &MemoryDetailViewModel::shapeSyncManagerChanged);
}

// Swaps the handle without stopping the task behind the old one. Where that task may still run,
// stopTask() has to come first, as in observeDetail().
void MemoryDetailViewModel::setDetailObservationTask(TaskHandle task)
{
    assignChanged(*this, detailObservationTask_, std::move(task), &MemoryDetailViewModel::detailObservationTaskChanged);
}

void MemoryDetailViewModel::setDetailReadyTimeoutTask(TaskHandle task)
{
    assignChanged(*this, detailReadyTimeoutTask_, std::move(task),
                  &MemoryDetailViewModel::detailReadyTimeoutTaskChanged);
}

void MemoryDetailViewModel::setIsDetailCaughtUp(bool caughtUp)
{
    assignChanged(*this, isDetailCaughtUp_, caughtUp, &MemoryDetailViewModel::isDetailCaughtUpChanged);
}

void MemoryDetailViewModel::setLoadGeneration(int generation)
{
    assignChanged(*this, loadGeneration_, generation, &MemoryDetailViewModel::loadGenerationChanged);
}

void MemoryDetailViewModel::setLastAppliedFingerprint(std::optional<QString> fingerprint)
{
    assignChanged(*this, lastAppliedFingerprint_, std::move(fingerprint),
                  &MemoryDetailViewModel::lastAppliedFingerprintChanged);
}

void MemoryDetailViewModel::setSnapshotApplyCount(int count)
{
    assignChanged(*this, snapshotApplyCount_, count, &MemoryDetailViewModel::snapshotApplyCountChanged);
}

void MemoryDetailViewModel::setPresentedHeavyKeys(std::set<QString> keys)
{
    assignChanged(*this, presentedHeavyKeys_, std::move(keys), &MemoryDetailViewModel::presentedHeavyKeysChanged);
}

// Also journals the creation, and does so even when the new value equals the old one.
void MemoryDetailViewModel::setCreation(NoteCreation creation)
{
    assignChanged(*this, creation_, std::move(creation), &MemoryDetailViewModel::creationChanged);
    journalCreation();
}

void MemoryDetailViewModel::setIsImprovingNotes(bool isImproving)
{
    assignChanged(*this, isImprovingNotes_, isImproving, &MemoryDetailViewModel::isImprovingNotesChanged);
}

void MemoryDetailViewModel::setImproveNotesMessage(std::optional<QString> message)
{
    assignChanged(*this, improveNotesMessage_, std::move(message), &MemoryDetailViewModel::improveNotesMessageChanged);
}

// ---- Load and observation ----------------------------------------------------------------------

void MemoryDetailViewModel::primeShell(std::optional<QString> title, std::optional<Timestamp> updatedAt,
                                       std::optional<qint64> durationSeconds)
{
    // Priming is for the time before a detail is held; afterwards it does nothing. A missing
    // argument or an empty title leaves its field alone: an empty title with 90 seconds changes
    // only the duration. The fields are collected in a copy and set together, so no half-primed
    // shell is announced.
    if (detail_)
        return;
    Shell primed = shell_;
    if (title && !title->isEmpty())
        primed.title = *title;
    if (updatedAt)
        primed.updatedAt = updatedAt;
    if (durationSeconds)
        primed.durationSeconds = durationSeconds;
    setShell(std::move(primed));
}

bool MemoryDetailViewModel::isTextNote() const
{
    // The known flag answers before a detail has arrived. After that either field of the detail is
    // enough; the two spell the value differently.
    if (knownTextNote_)
        return true;
    return detail_ && (detail_->captureType == QStringLiteral("text-note") || detail_->type == QStringLiteral("textNote"));
}

// While an observation is held, a call with a detail returns at once, and a call without one
// renews the loading state and the timeout but keeps the observation and its generation. Otherwise
// a new generation starts the sync, the observation and the timeout. Either way the caller then
// waits until there is something to present or the wait is given up.
QCoro::Task<void> MemoryDetailViewModel::load()
{
    setError(std::nullopt);
    if (detailObservationTask_) {
        if (detail_)
            co_return;
        // Has to be set before the wait below, as waitForPresentation() returns immediately when
        // nothing is loading.
        setIsLoading(true);
        setDidTimeout(false);
        scheduleDetailReadyTimeout(loadGeneration_);
        auto waiting = waitForPresentation();
        co_await std::move(waiting);
        co_return;
    }
    setIsLoading(!detail_);
    setIsDetailCaughtUp(false);
    setDidTimeout(false);
    // A new number outdates the steps of earlier loads, which compare it with the one they
    // captured: a step started under 3 gives up once this is 4.
    setLoadGeneration(loadGeneration_ + 1);
    const int generation = loadGeneration_;
    // Nothing has been started yet, so returning here leaves no task behind and a later load()
    // comes through this path again.
    if (!database_ || !shapeSyncManager_) {
        setError(QStringLiteral("Local sync unavailable"));
        setIsLoading(false);
        co_return;
    }
    startDetailSync(generation);
    observeDetail(database_, generation);
    scheduleDetailReadyTimeout(generation);
    auto waiting = waitForPresentation();
    co_await std::move(waiting);
}

void MemoryDetailViewModel::startDetailSync(int generation)
{
    // guard kept: checked when the sync catches up, before the bound handling starts
    const QPointer<MemoryDetailViewModel> model(this);
    shapeSyncManager_->startDetailSync(detailTable, detailColumn, memoryId_, [model, generation] {
        // The generation goes along, so a catch-up reported late for an earlier load is ignored by
        // handleDetailCaughtUp().
        detach(model, [model, generation](Bound bound) -> QCoro::Task<void> {
            co_await bound(model->handleDetailCaughtUp(generation));
        }, modelTag);
    });
}

QCoro::Task<void> MemoryDetailViewModel::waitForPresentation()
{
    // PresentationWaiter suspends unconditionally, so this check is what keeps a caller from
    // waiting when loading is over or a detail is already there.
    if (!isLoading_ || detail_)
        co_return;
    PresentationWaiter waiter(*this);
    // Being resumed says only that the wait is over, not that a memory is shown: a timeout, a
    // failure and deactivate() release the waiters too.
    co_await waiter;
}

void MemoryDetailViewModel::resumePresentationWaiters()
{
    // Whatever the memory shows now, its server notes had their chance to be merged in.
    sendRestoredNotes();
    // The list is emptied before a handle is resumed, so a caller that waits again joins a new
    // list and no handle is resumed twice.
    std::vector<std::coroutine_handle<>> waiters = std::exchange(presentationWaiters_, {});
    // The restored notes have been sent by now, so that happens whether or not someone is waiting.
    if (waiters.empty())
        return;
    emit presentationWaitersChanged();
    // From the event loop, so that no caller runs on inside the step that released it.
    QTimer::singleShot(0, QCoreApplication::instance(), [waiters = std::move(waiters)] {
        // The closure holds the handles and not the model, which may be destroyed before the event
        // loop gets here.
        for (const std::coroutine_handle<> waiting : waiters)
            waiting.resume();
    });
}

// The running coroutine has its own share of the stop source, so it still sees the request after
// the handle is reset. The reset comes before the signal, so slots find the handle empty; an empty
// handle gives no signal.
void MemoryDetailViewModel::stopTask(TaskHandle& task, void (MemoryDetailViewModel::*changed)())
{
    if (!task)
        return;
    task->request_stop();
    task.reset();
    emit(this->*changed)();
}

void MemoryDetailViewModel::deactivate()
{
    // Raised first, so that a step arriving during the rest of the shutdown is already outdated.
    setLoadGeneration(loadGeneration_ + 1);
    stopTask(detailObservationTask_, &MemoryDetailViewModel::detailObservationTaskChanged);
    stopTask(detailReadyTimeoutTask_, &MemoryDetailViewModel::detailReadyTimeoutTaskChanged);
    if (shapeSyncManager_)
        shapeSyncManager_->stopDetailSync(detailTable, detailColumn, memoryId_);
    // The tasks that would have released the callers inside load() have just been stopped; without
    // this they would stay suspended.
    resumePresentationWaiters();
}

// Stops the timeout before it, so the time runs from the latest request.
void MemoryDetailViewModel::scheduleDetailReadyTimeout(int generation)
{
    stopTask(detailReadyTimeoutTask_, &MemoryDetailViewModel::detailReadyTimeoutTaskChanged);
    const auto task = std::make_shared<std::stop_source>();
    setDetailReadyTimeoutTask(task);
    detach(this, [this, generation, task, sleep = sleep_](Bound bound) -> QCoro::Task<void> {
        auto sleeping = sleep(detailReadyTimeout, task->get_token());
        co_await bound(std::move(sleeping));
        // The stop request has to be checked besides the generation: a second load() without a
        // detail restarts the timeout under the same number, and only the stop tells the two
        // apart. A detail that came in time also makes the timeout void.
        if (task->stop_requested() || generation != loadGeneration_ || detail_)
            co_return;
        // The observation is not stopped by a timeout, so a row that comes later is still applied.
        setDidTimeout(true);
        setIsLoading(false);
        resumePresentationWaiters();
    }, modelTag);
}

// Follows the row in a detached loop that ends when the task is stopped, the generation moves on,
// or the observation fails or finishes. The handle set here is also what tells load() that an
// observation is held.
void MemoryDetailViewModel::observeDetail(std::shared_ptr<AppDatabase> database, int generation)
{
    stopTask(detailObservationTask_, &MemoryDetailViewModel::detailObservationTaskChanged);
    const auto task = std::make_shared<std::stop_source>();
    setDetailObservationTask(task);
    // The fetch closure owns the id as bytes and does not read the model.
    const QByteArray id = memoryId_.toUtf8();
    auto observation = std::make_shared<RowObservation>(
        database->dbQueue(), [id](SQLite::Database& db) { return fetchMemoryRow(db, id); });
    detach(this, [this, generation, task, observation](Bound bound) -> QCoro::Task<void> {
        // The next value may be long in coming, so a stop request cancels the observation instead
        // of waiting for another change. The callback runs at once if the stop was requested
        // before this line.
        const std::stop_callback stopping(task->get_token(), [observation] { observation->cancel(); });
        while (true) {
            std::shared_ptr<const std::optional<TranscriptRecord>> value;
            std::exception_ptr failure;
            auto next = nextObservedValue(observation, value);
            co_await bound(keepingFailure(std::move(next), failure));
            // Comes before the failure and the value are looked at, so an outdated round cannot
            // touch the state of a newer load.
            if (task->stop_requested() || generation != loadGeneration_)
                co_return;
            if (failure) {
                // The observation has ended: forget it, so that the next load() follows anew.
                if (detailObservationTask_ == task)
                    setDetailObservationTask(nullptr);
                observationFailed(failure, generation);
                co_return;
            }
            // A null pointer is the end of the observation. A pointer to an empty optional means
            // that the row does not exist at present, and the loop goes on waiting for it.
            if (!value)
                co_return;
            if (*value) {
                applyShell(**value);
                applyRowIfNeeded(**value, generation);
            }
        }
    }, modelTag);
}

void MemoryDetailViewModel::observationFailed(const std::exception_ptr& error, int generation)
{
    // With a detail held, the failure is passed over and what is shown stays, without an error.
    if (generation != loadGeneration_ || detail_)
        return;
    QString description;
    // The message of an exception_ptr can only be reached by rethrowing it; whatever is not a
    // std::exception gets the fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        description = QString::fromUtf8(failure.what());
    } catch (...) {
        description = QStringLiteral("Unknown error");
    }
    setError(description);
    setIsLoading(false);
    // Released last, so the resumed callers find the error set and loading ended.
    resumePresentationWaiters();
}

// Reads the row once after the sync has caught up. The observation passes over a missing row and
// waits on, whereas here its absence is an answer and ends the loading.
QCoro::Task<void> MemoryDetailViewModel::handleDetailCaughtUp(int generation)
{
    if (generation != loadGeneration_ || !database_)
        co_return;
    std::optional<TranscriptRecord> row;
    std::exception_ptr failure;
    auto reading = readMemoryRow(database_, memoryId_.toUtf8(), row);
    co_await Bound(this)(keepingFailure(std::move(reading), failure));
    // Checked again because load() or deactivate() may have run during the read.
    if (generation != loadGeneration_)
        co_return;
    setIsDetailCaughtUp(true);
    // A failed read is treated like a missing row: loading ends without setting an error, and a
    // detail already held is left alone.
    if (failure || !row) {
        if (!detail_) {
            setIsLoading(false);
            resumePresentationWaiters();
        }
        co_return;
    }
    applyShell(*row);
    // The observation may have delivered the same row; both ways lead through applyRowIfNeeded().
    applyRowIfNeeded(*row, generation);
}

void MemoryDetailViewModel::applyShell(const TranscriptRecord& row)
{
    Shell next = shell_;
    next.title = resolvedMemoryTitle(row.editedName, row.name, minutesTitle(row.meeting), shell_.title);
    // An unreadable date becomes the current time of the model's clock, so the shell has a date
    // after each row.
    next.updatedAt = parseServerDate(row.updatedAt).value_or(clock_->now());
    // A row without a usable duration keeps the one shown so far, for example from primeShell().
    if (const std::optional<qint64> seconds = memoryDurationSeconds(row.duration))
        next.durationSeconds = seconds;
    setShell(std::move(next));
}

QCoro::Task<void> MemoryDetailViewModel::refresh()
{
    // Goes on only when both local and base text are empty. An empty local text over the base "a"
    // is a deletion not yet saved, and fetching then could bring the deleted text back.
    if (!notes_.local.isEmpty() || notes_.local != notes_.base || !apiClient_)
        co_return;
    std::optional<QString> serverNotes;
    std::exception_ptr failure;
    auto fetching = fetchServerNotes(apiClient_, memoryId_, serverNotes);
    co_await Bound(this)(keepingFailure(std::move(fetching), failure));
    if (failure)
        co_return;
    // Set even when the server has no notes, since it records that the fetch succeeded; a failed
    // one returns above and leaves the flag as it was.
    setServerNotesFetched(true);
    // Notes may have been typed while the request ran, so the text goes through mergeServerNotes()
    // and not straight into setNotes().
    if (serverNotes && !serverNotes->isEmpty())
        mergeServerNotes(*serverNotes);
}

} // namespace keldra
