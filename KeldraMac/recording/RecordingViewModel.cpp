/*
 * Takes a recording from configuration to running capture, and holds the setters through which the
 * session's observable state changes. configure supplies the API client, database and template, so
 * it has to run before start for them to be used. start then goes through microphone access, a
 * fresh session, the optimistic row, the engine and the recorder, and checks for cancellation
 * between these steps. A failure leaves a text in error_ and removes the row if it was written,
 * while a cancelled start is undone without an error text. Once capture runs, the recorder's
 * callbacks feed handleMeterUpdate and handleChunk, and the lease that start held moves to
 * captureLease_.
 */
#include "recording/RecordingViewModel.h"

#include "app/MemoryTypeContextPack.h"
#include "audio/AudioRecorder.h"
#include "core/AssignChanged.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "recording/NoteSyncing.h"
#include "recording/RecordingEnvironment.h"
#include "sync/ProcessingStatusObserver.h"

#include <QPointer>

#include <QCoroTimer>

namespace keldra {

namespace {

QString newLowerCaseUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

// hardware, environment and clock are taken by reference, and the last two are kept that way, so
// they must outlive the model. The upper-case session id serves only until the first start, when
// resetSession replaces it with a lower-case one.
RecordingViewModel::RecordingViewModel(AudioHardware& hardware, RecordingEnvironment& environment, const Clock& clock,
                                       QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , environment_(environment)
    , sleep_([](std::chrono::milliseconds duration) -> QCoro::Task<void> { co_await QCoro::sleepFor(duration); })
    , recorder_(std::make_shared<AudioRecorder>(hardware, clock))
    , sessionId_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // The notes are journaled with every edit: a save waits for the pause, however long the typing.
    notesSave_.waitForPauseOnly();
    // hasNotesSaveTask() reads the timer directly, so the timer's own signal is passed on as the
    // change signal of that property.
    connect(&notesSave_, &TypingSaveTimer::isWaitingChanged, this, &RecordingViewModel::notesSaveTaskChanged);
    connect(&notesSave_, &TypingSaveTimer::due, this, &RecordingViewModel::runScheduledNotesSave);
}

// The recorder is shared and may outlive the model, so its callbacks are taken away here. The
// chunk tasks are only asked to stop; nothing waits for them to end.
RecordingViewModel::~RecordingViewModel()
{
    recorder_->setOnChunkReady({});
    recorder_->setOnMeterUpdate({});
    for (const auto& [id, task] : uploadTasks_)
        task->request_stop();
}

void RecordingViewModel::configure(std::shared_ptr<APIClient> apiClient, std::shared_ptr<AppDatabase> database,
                                   std::optional<QString> templateId)
{
    // This has to come first, because the next line moves apiClient away. Without a client there
    // is no notes service either.
    setNotesService(apiClient ? NoteSyncing::through(apiClient) : nullptr);
    setApiClient(std::move(apiClient));
    setDatabase(std::move(database));
    setTemplateId(templateId);
    if (!templateId)
        return;
    // A template id that names a context pack also selects that pack's memory type, with no inputs
    // filled in, and counts as the user's choice. An id that matches no pack stays in templateId_
    // but leaves the selection as it was.
    for (const MemoryType type : memory_type::captureContextPacks()) {
        if (memory_type::contextPackId(type) == *templateId) {
            setSelection(CaptureSelection(type, {}));
            setSelectionChosenByUser(true);
            return;
        }
    }
}

QCoro::Task<void> RecordingViewModel::start(std::stop_token cancel)
{
    const Bound bound(this);
    LocalWork& work = LocalWork::shared();
    // Checked before a lease is begun, so a refused start leaves no work registered.
    if (work.admissionClosed()) {
        setError(QStringLiteral("Keldra is installing an update. Try again in a moment."));
        co_return;
    }
    if (cancel.stop_requested())
        co_return;
    // Each early co_return below ends the lease through HeldLease's destructor. Only a start that
    // succeeds empties it, by handing the lease to captureLease_.
    HeldLease lease{work.begin(LocalWork::Kind::recording)};

    const bool granted = co_await bound(environment_.requestMicrophoneAccess(*recorder_));
    // Cancellation is looked at before the answer, so a start cancelled while the permission
    // prompt was open shows no permission error. The false says that no row has been written yet;
    // from insertOptimisticRecord on, the calls pass true.
    if (co_await bound(startAbandoned(cancel, lease.lease, false)))
        co_return;
    if (!granted) {
        setError(QStringLiteral("Microphone permission denied. Please enable it in Settings."));
        logPermissionDeniedEvent();
        co_return;
    }

    // The callbacks go first, so that the old capture delivers nothing more to the model while it
    // stops. The stop itself must come before prepareEngine, because setChunkDuration does nothing
    // while the recorder is recording.
    if (recorder_->isRecording()) {
        recorder_->setOnChunkReady({});
        recorder_->setOnMeterUpdate({});
        co_await bound(stopRecorder(recorder_));
        if (co_await bound(startAbandoned(cancel, lease.lease, false)))
            co_return;
    }

    // The new memoryId_ must exist before the row is inserted, since a later rollback removes the
    // row with that id.
    resetSession();
    co_await bound(insertOptimisticRecord());
    if (co_await bound(startAbandoned(cancel, lease.lease, true)))
        co_return;
    resetCalendarLink();
    if (apiClient_)
        beginCalendarMatch();

    // The setting is read at each start and kept in engineType_, on which prepareEngine then
    // decides.
    setEngineType(transcription_settings::currentEngineType());
    const bool engineReady = co_await bound(prepareEngine());
    if (co_await bound(startAbandoned(cancel, lease.lease, true)))
        co_return;
    if (!engineReady) {
        // The optimistic row would otherwise stay as a recording that never ran.
        co_await bound(rollBackOptimisticRecord());
        co_return;
    }

    // Installed before the recorder starts, so that the first chunk and meter values already have
    // a receiver.
    installRecorderCallbacks();
    // The exception is kept instead of caught here because C++ does not allow co_await inside a
    // catch handler, and both the cancellation check and the rollback have to await. A cancelled
    // start therefore also drops the failure without showing it.
    std::exception_ptr failure;
    co_await bound(keepingFailure(startRecorder(recorder_), failure));
    if (co_await bound(startAbandoned(cancel, lease.lease, true)))
        co_return;
    if (failure) {
        setError(QStringLiteral("Failed to start recording: ") + describe(failure));
        co_await bound(rollBackOptimisticRecord());
        co_return;
    }

    setIsRecording(true);
    // setCaptureLease only replaces the pointer, so a lease still held from an earlier recording
    // must be ended first. The exchange then leaves HeldLease empty, and its destructor ends
    // nothing.
    if (captureLease_)
        endLease(captureLease_);
    setCaptureLease(std::exchange(lease.lease, nullptr));
    logStartedEvent();
    // The row names its file from the start, so that a recording cut short by a crash is found and
    // saved at the next start (InterruptedRecordingRecovery).
    co_await bound(saveLocalFileRecord(database_, recordedFile(), *memoryId_));
}

// wroteRow tells the undoing whether there is a row to remove. A caller that gets true has to
// return at once, since the lease has already been ended.
QCoro::Task<bool> RecordingViewModel::startAbandoned(std::stop_token cancel, std::shared_ptr<LocalWork::Lease> lease,
                                                     bool wroteRow)
{
    if (!cancel.stop_requested())
        co_return false;
    co_await undoStart(std::move(lease), wroteRow);
    co_return true;
}

QCoro::Task<void> RecordingViewModel::undoStart(std::shared_ptr<LocalWork::Lease> lease, bool wroteRow)
{
    const Bound bound(this);
    printLine(lcAudio, QtInfoMsg, QStringLiteral("[RecordingViewModel] Start cancelled"));
    // Done before the first suspension, so that no chunk reaches the model while the recorder is
    // stopping.
    detachTranscription();
    // Ended before anything is awaited, so that an account switch is not held up by the undoing.
    endLease(lease);
    // The recorder runs only if the cancellation came during or after its start; after an earlier
    // step there is just the lease, and perhaps the row, to undo.
    if (recorder_->isRecording())
        co_await bound(stopRecorder(recorder_));
    if (wroteRow)
        co_await bound(rollBackOptimisticRecord());
}

// Clears what belongs to a single recording. Attendees, notes, template and selection are left
// alone here, so what was entered before the start is kept.
void RecordingViewModel::resetSession()
{
    // The old session's tasks are cancelled before the ids, lines and pending count they belong to
    // are replaced.
    cancelChunkTasks();
    releaseStatusObserver();
    setTranscriptionEngine(nullptr);
    setIsDeleting(false);
    setIsCommitting(false);
    setIsSummarizing(false);
    recorder_->refreshAvailableDevices();
    setMemoryId(newLowerCaseUuid());
    setSessionId(newLowerCaseUuid());
    setTranscriptLines({});
    // This and trimLinesFrom_ have no change signal and are therefore assigned directly.
    noSpeech_ = NoSpeechTracker();
    trimLinesFrom_.reset();
    setError(std::nullopt);
    setCompletedMemoryId(std::nullopt);
    setPendingChunks(0);
    setDuration(0);
    setAudioLevel(0);
}

// Called before beginCalendarMatch, so that the match does not start from the previous recording's
// link, choice or rejection.
void RecordingViewModel::resetCalendarLink()
{
    setCalendarLinkTarget(std::nullopt);
    setCalendarLinkIsAutomatic(false);
    setCalendarLinkChosenByUser(false);
    setRejectedCalendarEventId(std::nullopt);
}

QCoro::Task<bool> RecordingViewModel::prepareEngine()
{
    const Bound bound(this);
    switch (engineType_) {
    case TranscriptionEngineType::cloud:
        // Without a client the engine stays null, as resetSession left it, yet the method still
        // returns true: the recording runs without live cloud transcription.
        if (apiClient_ && memoryId_)
            setTranscriptionEngine(environment_.makeCloudEngine(apiClient_, *memoryId_, sessionId_,
                                                                transcription_settings::currentCloudModel()));
        // Chunks are longer here than with the other engines: 30 seconds of audio make about 3
        // chunks of 10 seconds, against about 10 chunks of 3 seconds.
        setChunkDuration(cloudChunkDurationSeconds);
        co_return true;
    case TranscriptionEngineType::appleSpeech: {
        const bool authorized = co_await bound(environment_.requestSpeechAuthorization());
        if (!authorized) {
            setError(QStringLiteral("Speech recognition permission denied. Please enable it in Settings."));
            co_return false;
        }
        setTranscriptionEngine(environment_.makeAppleSpeechEngine());
        setChunkDuration(appleSpeechChunkDurationSeconds);
        co_return true;
    }
    case TranscriptionEngineType::localWhisper: {
        // The path is asked for at each start, so a model downloaded after a failed start is found
        // by the next one.
        const std::optional<QString> modelPath = environment_.localWhisperModelPath();
        if (!modelPath) {
            setError(QStringLiteral("Whisper model not downloaded. Please download a model in Settings first."));
            co_return false;
        }
        setTranscriptionEngine(environment_.makeLocalWhisperEngine(*modelPath));
        // Local Whisper shares the three-second length of the Apple engine, so changing that
        // constant changes both.
        setChunkDuration(appleSpeechChunkDurationSeconds);
        co_return true;
    }
    }
    // Reached only when engineType_ matches no case above. The start is then rolled back with no
    // error text, so a new engine type needs its own case.
    co_return false;
}

// A running recording keeps its chunk length; a call during capture is ignored, not postponed.
void RecordingViewModel::setChunkDuration(double seconds)
{
    if (!recorder_->isRecording())
        recorder_->chunkProcessor().setChunkDurationSeconds(seconds);
}

void RecordingViewModel::installRecorderCallbacks()
{
    // The recorder can outlive the model, so the callbacks hold a QPointer, which becomes null
    // once the model is destroyed, instead of a bare this.
    QPointer<RecordingViewModel> self(this);
    recorder_->setOnMeterUpdate([self](double duration, float level) {
        if (self)
            self->handleMeterUpdate(duration, level);
    });
    recorder_->setOnChunkReady([self](const QByteArray& wavData, double start, double end, std::int64_t index) {
        // The braces fill the payload by position, so this order has to match the order of
        // AudioChunkPayload's fields.
        if (self)
            self->handleChunk({wavData, start, end, index});
    });
}

// The pointer is taken by value so that the coroutine's own copy keeps the recorder alive while it
// is suspended.
QCoro::Task<void> RecordingViewModel::startRecorder(std::shared_ptr<AudioRecorder> recorder)
{
    co_await recorder->startRecording();
}

// Does nothing without a memory id or a database. A failed removal is logged and does not touch
// error_, so the user still sees why the start failed, such as "Failed to start recording: ...".
QCoro::Task<void> RecordingViewModel::rollBackOptimisticRecord()
{
    if (!memoryId_ || !database_)
        co_return;
    try {
        auto removing = removeRecordRow(*memoryId_);
        co_await std::move(removing);
    } catch (const Error& error) {
        logRecordingWarning(QStringLiteral("Failed to roll back optimistic record: ") + error.userMessage());
    } catch (const std::exception& error) {
        logRecordingWarning(QStringLiteral("Failed to roll back optimistic record: ") + QString::fromUtf8(error.what()));
    }
}

// Once start has handed the lease on, the pointer is null and endLease returns without doing
// anything.
RecordingViewModel::HeldLease::~HeldLease()
{
    endLease(lease);
}

void RecordingViewModel::endLease(const std::shared_ptr<LocalWork::Lease>& lease)
{
    if (lease && lease->owner)
        lease->owner->end(lease);
}

void RecordingViewModel::releaseStatusObserver()
{
    if (!statusObserver_)
        return;
    // Stopped while it still exists: the next line gives up the model's owning pointer and so
    // destroys the observer.
    statusObserver_->stop();
    setStatusObserver(nullptr);
}

// Nothing is sent here. The names stay in attendees_, an older save error is cleared, and the task
// finishes without suspending.
QCoro::Task<void> RecordingViewModel::saveAttendees(QStringList attendees)
{
    setAttendees(std::move(attendees));
    setAttendeesSaveError(std::nullopt);
    co_return;
}

// Both signals call the same function, so one saveAttendees can call it twice, when the list
// changes and an old error is cleared, or not at all when neither changes. With receiver as the
// context, Qt drops the connections when it is destroyed.
void RecordingViewModel::observeAttendees(QObject* receiver, std::function<void()> changed)
{
    connect(this, &RecordingViewModel::attendeesChanged, receiver, changed);
    connect(this, &RecordingViewModel::attendeesSaveErrorChanged, receiver, changed);
}

// Setters.

void RecordingViewModel::setTranscriptLines(std::vector<LiveTranscriptLine> lines)
{
    // Lines are equal only if all their fields are, including the id, so the same texts under new
    // ids count as a change.
    assignChanged(*this, transcriptLines_, std::move(lines), &RecordingViewModel::transcriptLinesChanged);
}
void RecordingViewModel::setIsRecording(bool value)
{
    assignChanged(*this, isRecording_, value, &RecordingViewModel::isRecordingChanged);
}
void RecordingViewModel::setIsCommitting(bool value)
{
    assignChanged(*this, isCommitting_, value, &RecordingViewModel::isCommittingChanged);
}
void RecordingViewModel::setIsSummarizing(bool value)
{
    assignChanged(*this, isSummarizing_, value, &RecordingViewModel::isSummarizingChanged);
}
void RecordingViewModel::setDuration(double value)
{
    assignChanged(*this, duration_, value, &RecordingViewModel::durationChanged);
}
void RecordingViewModel::setAudioLevel(float value)
{
    assignChanged(*this, audioLevel_, value, &RecordingViewModel::audioLevelChanged);
}
void RecordingViewModel::setError(std::optional<QString> value)
{
    assignChanged(*this, error_, std::move(value), &RecordingViewModel::errorChanged);
}
void RecordingViewModel::setMemoryId(std::optional<QString> value)
{
    assignChanged(*this, memoryId_, std::move(value), &RecordingViewModel::memoryIdChanged);
}
void RecordingViewModel::setCompletedMemoryId(std::optional<QString> value)
{
    assignChanged(*this, completedMemoryId_, std::move(value), &RecordingViewModel::completedMemoryIdChanged);
}
void RecordingViewModel::setAttendees(QStringList value)
{
    assignChanged(*this, attendees_, std::move(value), &RecordingViewModel::attendeesChanged);
}
void RecordingViewModel::setAttendeesSaveError(std::optional<QString> value)
{
    assignChanged(*this, attendeesSaveError_, std::move(value), &RecordingViewModel::attendeesSaveErrorChanged);
}
void RecordingViewModel::setEditedNotes(EditedText value)
{
    // An unchanged text returns before the journal is written.
    if (value == editedNotes_)
        return;
    editedNotes_ = std::move(value);
    // journalNotes takes no argument and works from the model's state, so the new text must be
    // stored first. It also runs before the signal, so observers react only after the journal
    // call.
    journalNotes();
    emit editedNotesChanged();
}
void RecordingViewModel::setNotesService(std::shared_ptr<NoteSyncing> value)
{
    assignChanged(*this, notesService_, std::move(value), &RecordingViewModel::notesServiceChanged);
}
void RecordingViewModel::setNotesDebounce(std::chrono::milliseconds value)
{
    assignChanged(*this, notesDebounce_, value, &RecordingViewModel::notesDebounceChanged);
}
void RecordingViewModel::setNotesRetryDelay(std::chrono::milliseconds value)
{
    assignChanged(*this, notesRetryDelay_, value, &RecordingViewModel::notesRetryDelayChanged);
}
void RecordingViewModel::setApiClient(std::shared_ptr<APIClient> value)
{
    assignChanged(*this, apiClient_, std::move(value), &RecordingViewModel::apiClientChanged);
}
void RecordingViewModel::setDatabase(std::shared_ptr<AppDatabase> value)
{
    assignChanged(*this, database_, std::move(value), &RecordingViewModel::databaseChanged);
}
void RecordingViewModel::setStatusObserver(std::unique_ptr<ProcessingStatusObserver> value)
{
    // Two unique_ptrs do not own the same object, so in practice this holds only when both are
    // null.
    if (statusObserver_ == value)
        return;
    statusObserver_ = std::move(value);
    emit statusObserverChanged();
}
void RecordingViewModel::setPendingChunks(std::int64_t value)
{
    assignChanged(*this, pendingChunks_, value, &RecordingViewModel::pendingChunksChanged);
}
void RecordingViewModel::setSessionId(QString value)
{
    assignChanged(*this, sessionId_, std::move(value), &RecordingViewModel::sessionIdChanged);
}
void RecordingViewModel::setCaptureLease(std::shared_ptr<LocalWork::Lease> value)
{
    // Replacing a lease does not end the old one; the caller does that with endLease.
    assignChanged(*this, captureLease_, std::move(value), &RecordingViewModel::captureLeaseChanged);
}
void RecordingViewModel::setIsDeleting(bool value)
{
    assignChanged(*this, isDeleting_, value, &RecordingViewModel::isDeletingChanged);
}
void RecordingViewModel::setTranscriptionEngine(std::shared_ptr<TranscriptionEngine> value)
{
    if (transcriptionEngine_ == value)
        return;
    transcriptionEngine_ = std::move(value);
    emit transcriptionEngineChanged();
}
void RecordingViewModel::setEngineType(TranscriptionEngineType value)
{
    // Stores the choice only. The engine itself changes through setTranscriptionEngine.
    assignChanged(*this, engineType_, value, &RecordingViewModel::engineTypeChanged);
}
void RecordingViewModel::setTemplateId(std::optional<QString> value)
{
    assignChanged(*this, templateId_, std::move(value), &RecordingViewModel::templateIdChanged);
}
void RecordingViewModel::setSelection(CaptureSelection value)
{
    // Does not mark the selection as the user's; a caller for whom it is one also calls
    // setSelectionChosenByUser, as configure does.
    assignChanged(*this, selection_, std::move(value), &RecordingViewModel::selectionChanged);
}
void RecordingViewModel::setSelectionChosenByUser(bool value)
{
    assignChanged(*this, selectionChosenByUser_, value, &RecordingViewModel::selectionChosenByUserChanged);
}
void RecordingViewModel::setCalendarEvent(std::optional<CalendarWindowEvent> value)
{
    assignChanged(*this, calendarEvent_, std::move(value), &RecordingViewModel::calendarEventChanged);
}
void RecordingViewModel::setCalendarWindowEvents(std::vector<CalendarWindowEvent> value)
{
    assignChanged(*this, calendarWindowEvents_, std::move(value), &RecordingViewModel::calendarWindowEventsChanged);
}
void RecordingViewModel::setCalendarLinkTarget(std::optional<MemoryCalendarLinkTarget> value)
{
    // The flags for an automatic or user-chosen link are separate properties that this leaves
    // unchanged, so a caller has to set them along with the target.
    assignChanged(*this, calendarLinkTarget_, std::move(value), &RecordingViewModel::calendarLinkTargetChanged);
}
void RecordingViewModel::setCalendarLinkIsAutomatic(bool value)
{
    assignChanged(*this, calendarLinkIsAutomatic_, value, &RecordingViewModel::calendarLinkIsAutomaticChanged);
}
void RecordingViewModel::setIsFindingCalendarEvent(bool value)
{
    assignChanged(*this, isFindingCalendarEvent_, value, &RecordingViewModel::isFindingCalendarEventChanged);
}
void RecordingViewModel::setCalendarLinkChosenByUser(bool value)
{
    assignChanged(*this, calendarLinkChosenByUser_, value, &RecordingViewModel::calendarLinkChosenByUserChanged);
}
void RecordingViewModel::setRejectedCalendarEventId(std::optional<QString> value)
{
    assignChanged(*this, rejectedCalendarEventId_, std::move(value), &RecordingViewModel::rejectedCalendarEventIdChanged);
}

} // namespace keldra
