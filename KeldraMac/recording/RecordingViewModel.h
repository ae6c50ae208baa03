#pragma once

#include "api/models/CalendarWindowEvent.h"
#include "api/models/MemoryAudioUploadRequest.h"
#include "api/models/MemoryCalendarLinkTarget.h"
#include "api/models/MemoryType.h"
#include "api/models/SourceSpeaker.h"
#include "api/models/StoredMediaFile.h"
#include "api/models/TranscriptCommitRequest.h"
#include "audio/AudioChunkProcessor.h"
#include "auth/LocalWork.h"
#include "core/Clock.h"
#include "core/TypingSaveTimer.h"
#include "documents/EditedText.h"
#include "recording/CaptureSelection.h"
#include "recording/MemoryParticipantsEditing.h"
#include "recording/NoSpeechTracker.h"
#include "recording/RecordingSilenceAlert.h"
#include "speech/TranscriptionEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class APIClient;
class AppDatabase;
struct AudioDevice;
class AudioHardware;
class AudioRecorder;
class DatabasePool;
class Bound;
class NoteSyncing;
class ProcessingStatusObserver;
class RecordingEnvironment;
struct TranscriptSegment;

// One recording session: it owns the recorder, chooses the transcription engine at start, turns
// every chunk the recorder cuts into ordered live lines, and saves the recording when it stops.
// Main thread only. Every observable property has a change signal that fires on real changes only.
//
// The operations are implemented by area: start and configuration (RecordingViewModel.cpp), chunks
// (RecordingViewModelChunks.cpp), stop and automatic stop (RecordingViewModelStop.cpp), controls
// (RecordingViewModelControls.cpp), the optimistic row and calendar match
// (RecordingViewModelRecord.cpp), saving and events (RecordingViewModelSave.cpp), commit and upload
// (RecordingViewModelCommit.cpp), notes (RecordingViewModelNotes.cpp).
class RecordingViewModel : public QObject, public MemoryParticipantsEditing {
    Q_OBJECT

public:
    // One line of the live transcript.
    struct LiveTranscriptLine {
        QUuid id;
        QString text;
        double startSeconds = 0;
        std::optional<double> endSeconds;
        std::int64_t chunkIndex = 0;
        std::int64_t segmentIndex = 0;
        std::optional<SourceSpeaker> speaker;

        // The line's start as "mm:ss", minutes unbounded.
        QString timeText() const;
        // "[00:01:01.250 --> 00:01:04.000] text", the end three seconds on when the line has none.
        QString savedText() const;

        bool operator==(const LiveTranscriptLine&) const = default;
    };

    using UploadTask = std::shared_ptr<std::stop_source>;
    // How the model waits (for chunks in flight, between upload attempts); tests move time themselves.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // What the work after a save copies from the session when the save succeeds.
    struct PostStopWork {
        std::shared_ptr<APIClient> client;
        QString memoryId;
        std::optional<MemoryCalendarLinkTarget> calendarLinkTarget;
        bool calendarLinkIsAutomatic = false;
        std::optional<QString> rejectedCalendarEventId;
        QStringList attendees;
        QString captureType;
        std::map<QString, CaptureInputValue> captureInputs;
        // Where the summary request is kept until it is answered; none without a database.
        std::shared_ptr<DatabasePool> followUp;
    };

    static constexpr double cloudChunkDurationSeconds = 10;
    static constexpr double appleSpeechChunkDurationSeconds = 3;

    explicit RecordingViewModel(AudioHardware& hardware, RecordingEnvironment& environment,
                                const Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~RecordingViewModel() override;

    // Observable state.
    const std::vector<LiveTranscriptLine>& transcriptLines() const { return transcriptLines_; }
    bool isRecording() const { return isRecording_; }
    bool isCommitting() const { return isCommitting_; }
    bool isSummarizing() const { return isSummarizing_; }
    double duration() const { return duration_; }
    float audioLevel() const { return audioLevel_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& memoryId() const { return memoryId_; }
    const std::optional<QString>& completedMemoryId() const { return completedMemoryId_; }
    const QStringList& attendees() const override { return attendees_; }
    const std::optional<QString>& attendeesSaveError() const override { return attendeesSaveError_; }
    const EditedText& editedNotes() const { return editedNotes_; }
    bool hasNotesSaveTask() const { return notesSave_.isWaiting(); }
    const std::shared_ptr<NoteSyncing>& notesService() const { return notesService_; }
    std::chrono::milliseconds notesDebounce() const { return notesDebounce_; }
    std::chrono::milliseconds notesRetryDelay() const { return notesRetryDelay_; }
    const NoSpeechTracker& noSpeech() const { return noSpeech_; }
    NoSpeechTracker& noSpeech() { return noSpeech_; }
    const std::optional<double>& trimLinesFrom() const { return trimLinesFrom_; }
    AudioRecorder& recorder() const { return *recorder_; }
    // For work that must finish with the recorder after the model is gone (a last stop).
    const std::shared_ptr<AudioRecorder>& sharedRecorder() const { return recorder_; }
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    ProcessingStatusObserver* statusObserver() const { return statusObserver_.get(); }
    std::int64_t pendingChunks() const { return pendingChunks_; }
    const QString& sessionId() const { return sessionId_; }
    const std::map<QUuid, UploadTask>& uploadTasks() const { return uploadTasks_; }
    const std::shared_ptr<LocalWork::Lease>& captureLease() const { return captureLease_; }
    bool isDeleting() const { return isDeleting_; }
    TranscriptionEngine* transcriptionEngine() const { return transcriptionEngine_.get(); }
    TranscriptionEngineType engineType() const { return engineType_; }
    const std::optional<QString>& templateId() const { return templateId_; }
    const CaptureSelection& selection() const { return selection_; }
    bool selectionChosenByUser() const { return selectionChosenByUser_; }
    const std::optional<CalendarWindowEvent>& calendarEvent() const { return calendarEvent_; }
    const std::vector<CalendarWindowEvent>& calendarWindowEvents() const { return calendarWindowEvents_; }
    const std::optional<MemoryCalendarLinkTarget>& calendarLinkTarget() const { return calendarLinkTarget_; }
    bool calendarLinkIsAutomatic() const { return calendarLinkIsAutomatic_; }
    bool isFindingCalendarEvent() const { return isFindingCalendarEvent_; }
    bool calendarLinkChosenByUser() const { return calendarLinkChosenByUser_; }
    const std::optional<QString>& rejectedCalendarEventId() const { return rejectedCalendarEventId_; }

    // Start and configuration.
    void configure(std::shared_ptr<APIClient> apiClient, std::shared_ptr<AppDatabase> database,
                   std::optional<QString> templateId);
    // Never throws: every failure ends in error(). A stop requested on `cancel` is seen after each
    // suspension: what the start had begun (capture, the optimistic row, the lease) is undone and
    // the model stays as it was before, not recording.
    QCoro::Task<void> start(std::stop_token cancel = {});

    // Pause, resume, stop and automatic stop. Never throw.
    QCoro::Task<void> stop();
    QCoro::Task<void> autoStop(RecordingSilenceAlert::Warning reason);
    QCoro::Task<void> resume();
    QCoro::Task<void> tearDown();
    QCoro::Task<void> deleteRecording();

    // Controls of a running recording.
    void switchMicrophone(const AudioDevice& device);
    void setCaptureType(MemoryType type);
    void updateSelection(const std::function<void(CaptureSelection&)>& change);
    void linkCalendarEvent(MemoryCalendarLinkTarget target);
    void removeCalendarEvent();
    void updateNotes(QString text);
    QString elapsedText() const;

    // MemoryParticipantsEditing: the attendees are kept until the recording is saved, and a recording
    // has no linked event whose invitees it would offer.
    std::vector<MemoryCalendarInvitee> calendarInvitees() const override { return {}; }
    QCoro::Task<void> saveAttendees(QStringList attendees) override;
    void observeAttendees(QObject* receiver, std::function<void()> changed) override;

    // Chunks.
    void handleChunk(AudioChunkProcessor::AudioChunkPayload payload);
    void handleMeterUpdate(double duration, float level);
    void cancelChunkTasks();
    // Takes the recording out of transcription: no chunk or meter reaches the model any more, the
    // chunks in flight are cancelled and the engine goes.
    void detachTranscription();
    // By chunk, then by position within the chunk; equal lines keep their order.
    static std::vector<LiveTranscriptLine> orderedLines(std::vector<LiveTranscriptLine> lines);
    // Parses an engine's text into lines and merges them in chunk order; true when lines were made.
    bool appendLiveLines(const QString& text, std::int64_t chunkIndex, double chunkStart, double chunkEnd);

    // The optimistic row and the calendar match.
    QCoro::Task<void> insertOptimisticRecord();
    // Removes the memory's row; throws the database's error.
    QCoro::Task<void> removeRecordRow(QString memoryId);
    // The recorder is shared so that a stop in flight keeps it alive past the model.
    static QCoro::Task<void> stopRecorder(std::shared_ptr<AudioRecorder> recorder);
    static QCoro::Task<void> startRecorder(std::shared_ptr<AudioRecorder> recorder);
    static QCoro::Task<void> resumeRecorder(std::shared_ptr<AudioRecorder> recorder);
    void persistSelection();
    void applySuggestedSelection(const QString& type, std::map<QString, CaptureInputValue> inputs);
    void fillPersonInputs(const std::optional<CalendarWindowEvent>& event);
    void beginCalendarMatch();

    // Stop, save and events.
    // Prints how long the step took and returns now.
    static std::chrono::steady_clock::time_point logStopStep(const QString& label,
                                                             std::chrono::steady_clock::time_point since,
                                                             const Clock& clock);
    QCoro::Task<void> waitForPendingChunks();
    QCoro::Task<bool> saveRecording();
    void finishAudioUpload(std::shared_ptr<LocalWork::Lease> lease);
    void startPostStopWork();
    void logStartedEvent();
    void logStoppedEvent();
    void logPausedEvent();
    void logResumedEvent();
    void logDeletedEvent(const QString& deletedMemoryId);
    void logPermissionDeniedEvent();
    // A "Recording" warning: "Failed to create optimistic record: ..." and the like.
    static void logRecordingWarning(const QString& message);

    // Notes autosave.
    void scheduleNotesSave(std::chrono::milliseconds after);
    // Keeps the unsent notes in the account's journal until they are saved.
    void journalNotes() const;
    QCoro::Task<bool> saveNotes();

    // Commit, transcript save and summary.
    QCoro::Task<bool> commitLocalTranscript(QString memoryId);
    static QCoro::Task<void> saveLocalFileRecord(std::shared_ptr<AppDatabase> database,
                                                 std::optional<StoredMediaFile> file, QString memoryId);
    static void updateRawOutput(SQLite::Database& db, const QString& rawOutput, const QString& updatedAt,
                                const QString& memoryId);
    // The commit's "recordingStart": ISO 8601 in UTC with milliseconds.
    static QString recordingStartText(Timestamp started);
    // POSTs the commit through "/api/private/transcribe-manage"; throws its failure.
    static QCoro::Task<void> postCommit(std::shared_ptr<APIClient> client, TranscriptCommitRequest body);
    // Asks for the summary in the recording's capture type; a failure is only logged. True when
    // the backend answered (RecordingFollowUp::answered).
    static QCoro::Task<bool> triggerSummary(std::shared_ptr<APIClient> client, QString memoryId, QString captureType,
                                            std::map<QString, CaptureInputValue> captureInputs);
    // Two attempts, each failure logged without the storage address and followed by a 3-second wait.
    // True when the backend answered (RecordingFollowUp::answered).
    static QCoro::Task<bool> uploadRecordingAudio(std::shared_ptr<APIClient> client, QString memoryId, QUrl file,
                                                  MemoryAudioKind kind, Sleep sleep);
    // Calendar link, notes (the session's, while it exists), participants, then the summary.
    static QCoro::Task<void> runPostStopWork(RecordingViewModel* session, Bound owned, PostStopWork work);
    void releaseStatusObserver();

    // Calendar link of a recorded memory; never throws.
    static QCoro::Task<void> sendCalendarLink(std::shared_ptr<APIClient> client, QString memoryId,
                                              std::optional<MemoryCalendarLinkTarget> target, bool isAutomatic,
                                              std::optional<QString> rejectedEventId);

signals:
    void transcriptLinesChanged();
    void isRecordingChanged();
    void isCommittingChanged();
    void isSummarizingChanged();
    void durationChanged();
    void audioLevelChanged();
    void errorChanged();
    void memoryIdChanged();
    void completedMemoryIdChanged();
    void attendeesChanged();
    void attendeesSaveErrorChanged();
    void editedNotesChanged();
    void notesSaveTaskChanged();
    void notesServiceChanged();
    void notesDebounceChanged();
    void notesRetryDelayChanged();
    void apiClientChanged();
    void databaseChanged();
    void statusObserverChanged();
    void pendingChunksChanged();
    void sessionIdChanged();
    void uploadTasksChanged();
    void captureLeaseChanged();
    void isDeletingChanged();
    void transcriptionEngineChanged();
    void engineTypeChanged();
    void templateIdChanged();
    void selectionChanged();
    void selectionChosenByUserChanged();
    void calendarEventChanged();
    void calendarWindowEventsChanged();
    void calendarLinkTargetChanged();
    void calendarLinkIsAutomaticChanged();
    void isFindingCalendarEventChanged();
    void calendarLinkChosenByUserChanged();
    void rejectedCalendarEventIdChanged();

public:
    // Observable setters; each stores and signals only a changed value.
    void setTranscriptLines(std::vector<LiveTranscriptLine> lines);
    void setIsRecording(bool value);
    void setIsCommitting(bool value);
    void setIsSummarizing(bool value);
    void setDuration(double value);
    void setAudioLevel(float value);
    void setError(std::optional<QString> value);
    void setMemoryId(std::optional<QString> value);
    void setCompletedMemoryId(std::optional<QString> value);
    void setAttendees(QStringList value);
    void setAttendeesSaveError(std::optional<QString> value);
    void setEditedNotes(EditedText value);
    void setNotesService(std::shared_ptr<NoteSyncing> value);
    void setNotesDebounce(std::chrono::milliseconds value);
    void setNotesRetryDelay(std::chrono::milliseconds value);
    // Tests move the notes' waits themselves.
    void setNotesPause(ShapePause pause) { notesSave_.setPause(std::move(pause)); }
    void setTrimLinesFrom(std::optional<double> value) { trimLinesFrom_ = value; }
    void setApiClient(std::shared_ptr<APIClient> value);
    void setDatabase(std::shared_ptr<AppDatabase> value);
    void setStatusObserver(std::unique_ptr<ProcessingStatusObserver> value);
    void setPendingChunks(std::int64_t value);
    void setSessionId(QString value);
    void setCaptureLease(std::shared_ptr<LocalWork::Lease> value);
    void setIsDeleting(bool value);
    void setTranscriptionEngine(std::shared_ptr<TranscriptionEngine> value);
    void setEngineType(TranscriptionEngineType value);
    void setTemplateId(std::optional<QString> value);
    void setSelection(CaptureSelection value);
    void setSelectionChosenByUser(bool value);
    void setCalendarEvent(std::optional<CalendarWindowEvent> value);
    void setCalendarWindowEvents(std::vector<CalendarWindowEvent> value);
    void setCalendarLinkTarget(std::optional<MemoryCalendarLinkTarget> value);
    void setCalendarLinkIsAutomatic(bool value);
    void setIsFindingCalendarEvent(bool value);
    void setCalendarLinkChosenByUser(bool value);
    void setRejectedCalendarEventId(std::optional<QString> value);

    // Ends a lease through its owner, when the owner still exists.
    static void endLease(const std::shared_ptr<LocalWork::Lease>& lease);
    // Ends its lease when dropped unless handed on, so that a start or stop that goes no further,
    // also because its model went meanwhile, leaves no lease open.
    struct HeldLease {
        std::shared_ptr<LocalWork::Lease> lease;
        ~HeldLease();
    };

    const Clock& clock() const { return clock_; }
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }

private:
    // Start steps.
    void resetSession();
    void resetCalendarLink();
    // Makes the engine of engineType and sets the chunk length; false (error set) when the engine
    // cannot be had and the recording must not start.
    QCoro::Task<bool> prepareEngine();
    void installRecorderCallbacks();
    void setChunkDuration(double seconds);

    // Save steps.
    std::optional<StoredMediaFile> recordedFile() const;
    std::optional<QString> recordingStartText() const;
    // The uploads after a commit: the audio and its sources, none with the on-device engine.
    std::vector<std::pair<QUrl, MemoryAudioKind>> uploadsAfterCommit() const;
    // Keeps the commit and the work after it on disk until each is answered, before anything of
    // the commit is written or sent: a kill from then on leaves them to the next start.
    QCoro::Task<void> holdCommit(TranscriptCommitRequest body);
    // POSTs the held commit; false with error() set when it fails, and nothing held any more.
    QCoro::Task<bool> sendCommit(TranscriptCommitRequest body);
    static QCoro::Task<void> sendAttendees(const PostStopWork& work);
    void runScheduledNotesSave();
    // Sends "Recording stopped automatically" once the stop has begun.
    void logAutoStop(RecordingSilenceAlert::Warning reason, double silent);
    // True when the service took the notes.
    static QCoro::Task<bool> sendNotes(std::shared_ptr<NoteSyncing> service, QString memoryId, QString notes);
    static QCoro::Task<void> fetchCalendarWindow(std::shared_ptr<APIClient> client, Timestamp from, Timestamp to,
                                                 std::optional<std::vector<CalendarWindowEvent>>& events);
    void applyCalendarMatch(std::vector<CalendarWindowEvent> events, Timestamp now);
    // A start that fails after the optimistic row was written removes it again.
    QCoro::Task<void> rollBackOptimisticRecord();
    // True when the start was cancelled and must go no further; what it began is undone first.
    QCoro::Task<bool> startAbandoned(std::stop_token cancel, std::shared_ptr<LocalWork::Lease> lease, bool wroteRow);
    QCoro::Task<void> undoStart(std::shared_ptr<LocalWork::Lease> lease, bool wroteRow);

    // Chunk steps.
    QCoro::Task<void> runChunk(AudioChunkProcessor::AudioChunkPayload payload, std::optional<ChunkSourceContext> context,
                               QUuid taskId, std::stop_token stop);
    QCoro::Task<void> uploadChunkInBackground(const AudioChunkProcessor::AudioChunkPayload& payload,
                                              const std::optional<ChunkSourceContext>& context, bool madeLines,
                                              std::stop_token stop);
    static QCoro::Task<QString> transcribeChunk(std::shared_ptr<TranscriptionEngine> engine,
                                                TranscriptionEngineType type,
                                                AudioChunkProcessor::AudioChunkPayload payload,
                                                std::optional<ChunkSourceContext> context);
    static QCoro::Task<QString> uploadChunk(std::shared_ptr<APIClient> client, QString memoryId, QString sessionId,
                                            AudioChunkProcessor::AudioChunkPayload payload,
                                            std::optional<ChunkSourceContext> context);
    void finishChunk(QUuid taskId);
    void recordChunkSpeech(const AudioChunkProcessor::AudioChunkPayload& payload, const QString& text);
    std::vector<std::optional<SourceSpeaker>> attributeSpeakers(const std::vector<TranscriptSegment>& segments,
                                                                double chunkEnd);

    const Clock& clock_;
    RecordingEnvironment& environment_;
    Sleep sleep_;

    std::vector<LiveTranscriptLine> transcriptLines_;
    bool isRecording_ = false;
    bool isCommitting_ = false;
    bool isSummarizing_ = false;
    double duration_ = 0;
    float audioLevel_ = 0;
    std::optional<QString> error_;
    std::optional<QString> memoryId_;
    std::optional<QString> completedMemoryId_;
    QStringList attendees_;
    std::optional<QString> attendeesSaveError_;
    EditedText editedNotes_;
    // The pending notes save, after a pause in typing.
    TypingSaveTimer notesSave_;
    std::shared_ptr<NoteSyncing> notesService_;
    std::chrono::milliseconds notesDebounce_{1500};
    std::chrono::milliseconds notesRetryDelay_{5000};
    NoSpeechTracker noSpeech_;
    std::optional<double> trimLinesFrom_;
    // Shared with a stop in flight, which keeps it alive past the model.
    std::shared_ptr<AudioRecorder> recorder_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<AppDatabase> database_;
    std::unique_ptr<ProcessingStatusObserver> statusObserver_;
    std::int64_t pendingChunks_ = 0;
    QString sessionId_;
    std::map<QUuid, UploadTask> uploadTasks_;
    std::shared_ptr<LocalWork::Lease> captureLease_;
    bool isDeleting_ = false;
    // Shared with the chunk tasks in flight, which a new start must not cut short.
    std::shared_ptr<TranscriptionEngine> transcriptionEngine_;
    TranscriptionEngineType engineType_ = TranscriptionEngineType::cloud;
    std::optional<QString> templateId_;
    CaptureSelection selection_;
    bool selectionChosenByUser_ = false;
    std::optional<CalendarWindowEvent> calendarEvent_;
    std::vector<CalendarWindowEvent> calendarWindowEvents_;
    std::optional<MemoryCalendarLinkTarget> calendarLinkTarget_;
    bool calendarLinkIsAutomatic_ = false;
    bool isFindingCalendarEvent_ = false;
    bool calendarLinkChosenByUser_ = false;
    std::optional<QString> rejectedCalendarEventId_;
};

} // namespace keldra
