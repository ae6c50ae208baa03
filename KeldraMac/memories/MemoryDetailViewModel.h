#pragma once

#include "api/models/MemoryCalendarEventInfo.h"
#include "api/models/MemoryDetailResponse.h"
#include "api/models/TranscriptSegmentDTO.h"
#include "core/Clock.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"
#include "core/TypingSaveTimer.h"
#include "documents/EditedText.h"
#include "recording/CaptureSelection.h"
#include "recording/MemoryParticipantsEditing.h"
#include "recording/SummaryProvenance.h"
#include "sync/ProcessingStatusObserver.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <array>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace keldra {

class APIClient;
class AppDatabase;
class DetailShapeSubscribing;
class NoteSyncing;
class PotentialActionsModel;
struct TranscriptRecord;

// The model of one open memory, kept in its tab's session while the session shows it. It follows
// the memory's local "transcript" row through the detail sync, builds what the screen shows from
// it, and runs every operation the screen starts on the memory. Main thread only. Each observable
// value announces a real change only, except `detail` and `notes`, which announce every write.
//
// The operations are implemented by area: state, load and observation (MemoryDetailViewModel.cpp),
// the detail from the row (MemoryDetailViewModelRow.cpp), display values
// (MemoryDetailViewModelDisplay.cpp), transcript lines and error texts
// (MemoryDetailViewModelTranscript.cpp), notes (MemoryDetailViewModelNotes.cpp), participants and
// capture type (MemoryDetailViewModelParticipants.cpp), jobs (MemoryDetailViewModelJobs.cpp),
// note improvement (MemoryDetailViewModelImprove.cpp) and potential actions
// (MemoryDetailViewModelActions.cpp).
class MemoryDetailViewModel final : public QObject, public MemoryParticipantsEditing {
    Q_OBJECT

public:
    // Header values known before the detail loads.
    struct Shell {
        QString title;
        std::optional<Timestamp> updatedAt;
        std::optional<qint64> durationSeconds;
        bool operator==(const Shell&) const = default;
    };

    // Whether a text note made here still has to be created on the backend.
    struct NoteCreation {
        enum class Kind { failed, notNeeded, pending, created };
        Kind kind = Kind::notNeeded;
        // The failure's message; empty for the other kinds.
        QString message;

        static NoteCreation failed(QString message) { return {Kind::failed, std::move(message)}; }
        static NoteCreation notNeeded() { return {Kind::notNeeded, {}}; }
        static NoteCreation pending() { return {Kind::pending, {}}; }
        static NoteCreation created() { return {Kind::created, {}}; }
        bool operator==(const NoteCreation&) const = default;
    };

    // A running piece of work that can be asked to stop; none when nothing runs.
    using TaskHandle = std::shared_ptr<std::stop_source>;
    // Waits for the duration; returns early, without an error, when the stop is requested.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;
    using LateCreationRefresh = std::function<QCoro::Task<void>()>;
    // One text-note creation attempt that concurrent callers share.
    struct NoteCreationAttempt;

    // One timed caption of a transcript's line form.
    struct RawLine {
        double start = 0;
        double end = 0;
        QString text;
        bool operator==(const RawLine&) const = default;
    };

    struct SpeakerShare {
        QString label;
        int percent = 0;
        bool operator==(const SpeakerShare&) const = default;
    };

    struct TemplateSection {
        QString label;
        std::vector<QString> items;
        bool operator==(const TemplateSection&) const = default;
    };

    static constexpr auto detailReadyTimeout = std::chrono::milliseconds(2500);

    MemoryDetailViewModel(QString memoryId, std::shared_ptr<APIClient> apiClient, bool isFavorite,
                          const Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~MemoryDetailViewModel() override;

    // ---- Stored state -------------------------------------------------------------------------
    const Shell& shell() const { return shell_; }
    const std::optional<MemoryDetailResponse>& detail() const { return detail_; }
    const std::optional<QString>& givenTitle() const { return givenTitle_; }
    bool knownTextNote() const { return knownTextNote_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& error() const { return error_; }
    bool didTimeout() const { return didTimeout_; }
    const EditedText& notes() const { return notes_; }
    bool isSavingNotes() const { return isSavingNotes_; }
    bool notesSaveFailed() const { return notesSaveFailed_; }
    const std::optional<QString>& notesSyncMessage() const { return notesSyncMessage_; }
    bool serverNotesFetched() const { return serverNotesFetched_; }
    const QStringList& attendees() const override { return attendees_; }
    const std::optional<QStringList>& pendingAttendees() const { return pendingAttendees_; }
    const QStringList& syncedAttendees() const { return syncedAttendees_; }
    const std::optional<QString>& attendeesSaveError() const override { return attendeesSaveError_; }
    bool isSummarizing() const { return isSummarizing_; }
    bool summaryInProgressFromSync() const { return summaryInProgressFromSync_; }
    const CaptureSelection& selection() const { return selection_; }
    const CaptureSelection& syncedSelection() const { return syncedSelection_; }
    const std::optional<CaptureSelection>& pendingSelection() const { return pendingSelection_; }
    const std::optional<QString>& captureSaveError() const { return captureSaveError_; }
    const std::optional<SummaryProvenance>& summaryProvenance() const { return summaryProvenance_; }
    const TaskHandle& captureSaveTask() const { return captureSaveTask_; }
    const std::optional<QString>& summarizeError() const { return summarizeError_; }
    bool isRetranscribing() const { return isRetranscribing_; }
    const std::optional<QString>& retranscribeError() const { return retranscribeError_; }
    bool retranscribeNeedsConfirmation() const { return retranscribeNeedsConfirmation_; }
    const std::optional<QString>& retranscribeNotice() const { return retranscribeNotice_; }
    bool isFavorite() const { return isFavorite_; }
    bool isDeleted() const { return isDeleted_; }
    // None until the potential actions are built.
    PotentialActionsModel* potentialActions() const { return potentialActions_.get(); }
    // For work that must keep the potential actions while it waits, whatever becomes of this model.
    const std::shared_ptr<PotentialActionsModel>& sharedPotentialActions() const { return potentialActions_; }
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    const std::shared_ptr<NoteSyncing>& noteService() const { return noteService_; }
    const QString& memoryId() const { return memoryId_; }
    // The summary's observer; a transcript rebuild follows the row through its own.
    ProcessingStatusObserver* statusObserver() const { return statusObserver_.get(); }
    ProcessingStatusObserver* retranscribeObserver() const { return retranscribeObserver_.get(); }
    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    const std::shared_ptr<DetailShapeSubscribing>& shapeSyncManager() const { return shapeSyncManager_; }
    const TaskHandle& detailObservationTask() const { return detailObservationTask_; }
    const TaskHandle& detailReadyTimeoutTask() const { return detailReadyTimeoutTask_; }
    bool isDetailCaughtUp() const { return isDetailCaughtUp_; }
    int presentationWaiterCount() const { return static_cast<int>(presentationWaiters_.size()); }
    int loadGeneration() const { return loadGeneration_; }
    const std::optional<QString>& lastAppliedFingerprint() const { return lastAppliedFingerprint_; }
    int snapshotApplyCount() const { return snapshotApplyCount_; }
    const std::set<QString>& presentedHeavyKeys() const { return presentedHeavyKeys_; }
    const NoteCreation& creation() const { return creation_; }
    const std::shared_ptr<NoteCreationAttempt>& creationTask() const { return creationTask_; }
    const TaskHandle& creationRetryTask() const { return creationRetryTask_; }
    const std::vector<std::chrono::milliseconds>& creationRetryDelays() const { return creationRetryDelays_; }
    const Sleep& sleep() const { return sleep_; }
    const LateCreationRefresh& lateCreationRefresh() const { return lateCreationRefresh_; }
    int creationRetryAttempt() const { return creationRetryAttempt_; }
    bool isImprovingNotes() const { return isImprovingNotes_; }
    const std::optional<QString>& improveNotesMessage() const { return improveNotesMessage_; }
    const Clock& clock() const { return *clock_; }

    // Setters: silent on an equal value, except setDetail and setNotes. Setting a detail whose title
    // differs from the previous one's drops givenTitle.
    void setShell(Shell shell);
    void setDetail(std::optional<MemoryDetailResponse> detail);
    void setGivenTitle(std::optional<QString> title);
    void setKnownTextNote(bool known);
    void setIsLoading(bool isLoading);
    void setError(std::optional<QString> error);
    void setDidTimeout(bool didTimeout);
    void setNotes(EditedText notes);
    void setIsSavingNotes(bool isSaving);
    void setNotesSaveFailed(bool failed);
    void setNotesSyncMessage(std::optional<QString> message);
    void setServerNotesFetched(bool fetched);
    void setAttendees(QStringList attendees);
    void setPendingAttendees(std::optional<QStringList> attendees);
    void setSyncedAttendees(QStringList attendees);
    void setAttendeesSaveError(std::optional<QString> error);
    void setIsSummarizing(bool isSummarizing);
    void setSummaryInProgressFromSync(bool inProgress);
    void setSelection(CaptureSelection selection);
    void setSyncedSelection(CaptureSelection selection);
    void setPendingSelection(std::optional<CaptureSelection> selection);
    void setCaptureSaveError(std::optional<QString> error);
    void setSummaryProvenance(std::optional<SummaryProvenance> provenance);
    void setCaptureSaveTask(TaskHandle task);
    void sendCaptureSelection();
    void setSummarizeError(std::optional<QString> error);
    void setIsRetranscribing(bool isRetranscribing);
    void setRetranscribeError(std::optional<QString> error);
    void setRetranscribeNeedsConfirmation(bool needsConfirmation);
    void setRetranscribeNotice(std::optional<QString> notice);
    void setIsFavorite(bool isFavorite);
    void setIsDeleted(bool isDeleted);
    void setNoteService(std::shared_ptr<NoteSyncing> service);
    void setStatusObserver(std::shared_ptr<ProcessingStatusObserver> observer);
    void setDatabase(std::shared_ptr<AppDatabase> database);
    void setShapeSyncManager(std::shared_ptr<DetailShapeSubscribing> manager);
    void setDetailObservationTask(TaskHandle task);
    void setDetailReadyTimeoutTask(TaskHandle task);
    void setIsDetailCaughtUp(bool caughtUp);
    void setLoadGeneration(int generation);
    void setLastAppliedFingerprint(std::optional<QString> fingerprint);
    void setSnapshotApplyCount(int count);
    void setPresentedHeavyKeys(std::set<QString> keys);
    void setCreation(NoteCreation creation);
    void setCreationTask(std::shared_ptr<NoteCreationAttempt> task) { creationTask_ = std::move(task); }
    void setCreationRetryTask(TaskHandle task) { creationRetryTask_ = std::move(task); }
    void setCreationRetryDelays(std::vector<std::chrono::milliseconds> delays) { creationRetryDelays_ = std::move(delays); }
    // Also the wait of the detail-ready timer; tests move time themselves.
    void setSleep(Sleep sleep)
    {
        captureTyping_.setPause(sleep);
        sleep_ = std::move(sleep);
    }
    void setLateCreationRefresh(LateCreationRefresh refresh) { lateCreationRefresh_ = std::move(refresh); }
    void setCreationRetryAttempt(int attempt) { creationRetryAttempt_ = attempt; }
    void setIsImprovingNotes(bool isImproving);
    void setImproveNotesMessage(std::optional<QString> message);

    // ---- State, load and observation ----------------------------------------------------------
    // Takes the list item's values until a detail is shown; a value not given, or an empty title,
    // keeps what the shell has.
    void primeShell(std::optional<QString> title, std::optional<Timestamp> updatedAt,
                    std::optional<qint64> durationSeconds);
    // Starts following the memory (or re-arms the wait when it already does) and returns once
    // something can be shown: a row, the caught-up signal without one, the timer, or a failure.
    QCoro::Task<void> load();
    QCoro::Task<void> waitForPresentation();
    // Lets go of the memory: later rows, signals and timers of this load change nothing.
    void deactivate();
    // Fetches the server's notes when none are known at all.
    QCoro::Task<void> refresh();
    bool isTextNote() const;

    // ---- Display values -----------------------------------------------------------------------
    QString displayTitle() const;
    // "Today, 9:05 AM" or "Mar 3, 4:30 PM" in the user's locale and time zone; "" without a date.
    QString dateLine() const;
    // "2 min 5 sec"; "--:--" without a duration.
    QString durationText() const;
    QString copyText() const;
    std::vector<TemplateSection> templateSections() const;
    std::vector<QString> relatedTopics() const;
    qint64 wordCount() const;

    // ---- Transcript lines, speakers, tone and error texts ---------------------------------------
    static TranscriptSegmentDTO transcriptSegment(const json::Json& object);
    static std::vector<TranscriptSegmentDTO> parseRawLines(const std::vector<QString>& lines);
    static double parseTimestamp(const QString& text);
    static QString speakerLabel(const std::optional<QString>& channel);
    std::vector<TranscriptSegmentDTO> transcriptSegments() const;
    QString transcriptText() const;
    std::vector<SpeakerShare> speakerBreakdown() const;
    QString tone() const;
    QString sentimentLabel() const;
    QString toneLabel() const;
    double toneScore() const;
    // The sentence shown for a failed backend request: the backend client's sentence for its own
    // errors, the error's own description for any other.
    static QString userMessage(const std::exception_ptr& error);
    // The "error" of a row's progress JSON ("{}" when absent); none when it has none or does not decode.
    static std::optional<QString> progressError(const std::optional<QString>& progress);

    // ---- Detail from the local row ------------------------------------------------------------
    // `now` stands in for an unreadable update time.
    static MemoryDetailResponse makeDetail(const TranscriptRecord& row, Timestamp now);
    // The heavy columns present in the row (an empty text counts).
    static std::set<QString> heavyKeys(const TranscriptRecord& row);
    // Each heavy column's text, or null when absent.
    static json::Json heavyColumns(const TranscriptRecord& row);
    static bool isPresentable(const TranscriptRecord& row);
    // Whether the row's heavy columns are the ones its detail version names, absent ones included.
    static bool holdsBackendDetail(const TranscriptRecord& row);
    // The non-blank strings of the meeting's "attendees" list, untrimmed.
    static QStringList attendeeNames(const std::optional<QString>& meeting);
    // The row's capture type and inputs; "meeting-notes" when the row names none.
    static CaptureSelection captureSelection(const TranscriptRecord& row);
    // Applies a row as observation delivers it; public so that benchmarks and tests can feed rows.
    void applyRowIfNeeded(const TranscriptRecord& row, int generation);

    // ---- notes -------------------------------------------------------------------------------
    void setNotesText(QString text);
    QCoro::Task<void> saveNotes();
    // Text notes only: the new title when the flush had the note named.
    QCoro::Task<std::optional<QString>> flushNotes();
    void editNotes(QString text);
    void mergeServerNotes(QString text);
    QCoro::Task<bool> ensureNoteCreated();
    QCoro::Task<void> retryNoteCreation();
    static bool shouldNameNote(const QString& title, const QString& text);

    // ---- participants and capture ------------------------------------------------------------
    // The invitees of the detail's linked calendar event; empty without one.
    std::vector<MemoryCalendarInvitee> calendarInvitees() const override;
    void observeAttendees(QObject* receiver, std::function<void()> changed) override;
    // Shows the list at once and sends it. One save is on the wire at a time: a list saved meanwhile
    // waits for it and goes next, and only the newest of those waiting is sent. Returns once this
    // list is sent, or at once when it only waits its turn; never throws.
    QCoro::Task<void> saveAttendees(QStringList attendees) override;
    // Applies the change to a copy of the selection; a real change is shown at once and sent, a
    // change of inputs only after a short pause so that typing sends one request.
    void setCaptureSelection(const std::function<void(CaptureSelection&)>& change);
    static constexpr auto captureInputsPause = std::chrono::milliseconds(800);

    // ---- jobs --------------------------------------------------------------------------------
    QCoro::Task<void> summarize();
    QCoro::Task<void> retranscribe(bool confirmed);
    void cancelSummarize();
    void cancelRetranscribe();
    QCoro::Task<void> deleteMemory();
    std::optional<SummaryStaleness> summaryStaleness() const;
    static QString retranscribeNoticeText(const std::optional<QString>& reason);

    // ---- potential actions -------------------------------------------------------------------
    // Reads the memory's potential actions into potentialActions(); a failed read changes nothing.
    QCoro::Task<void> reloadPotentialActions();

    // ---- improvement -------------------------------------------------------------------------
    QCoro::Task<std::optional<QString>> improveNotes(QString text);
    static QString improveOutcomeMessage(const std::optional<QString>& code);

signals:
    void shellChanged();
    void detailChanged();
    void givenTitleChanged();
    void knownTextNoteChanged();
    void isLoadingChanged();
    void errorChanged();
    void didTimeoutChanged();
    void notesChanged();
    void isSavingNotesChanged();
    void notesSaveFailedChanged();
    void notesSyncMessageChanged();
    void serverNotesFetchedChanged();
    void attendeesChanged();
    void pendingAttendeesChanged();
    void syncedAttendeesChanged();
    void attendeesSaveErrorChanged();
    void isSummarizingChanged();
    void summaryInProgressFromSyncChanged();
    void selectionChanged();
    void syncedSelectionChanged();
    void pendingSelectionChanged();
    void captureSaveErrorChanged();
    void summaryProvenanceChanged();
    void captureSaveTaskChanged();
    void summarizeErrorChanged();
    void isRetranscribingChanged();
    void retranscribeErrorChanged();
    void retranscribeNeedsConfirmationChanged();
    void retranscribeNoticeChanged();
    void isFavoriteChanged();
    void isDeletedChanged();
    void noteServiceChanged();
    void statusObserverChanged();
    void databaseChanged();
    void shapeSyncManagerChanged();
    void detailObservationTaskChanged();
    void detailReadyTimeoutTaskChanged();
    void isDetailCaughtUpChanged();
    void presentationWaitersChanged();
    void loadGenerationChanged();
    void lastAppliedFingerprintChanged();
    void snapshotApplyCountChanged();
    void presentedHeavyKeysChanged();
    void creationChanged();
    void isImprovingNotesChanged();
    void improveNotesMessageChanged();

private:
    // State, load and observation.
    void scheduleDetailReadyTimeout(int generation);
    void observeDetail(std::shared_ptr<AppDatabase> database, int generation);
    // The detail sync, whose catching up is handled while the model exists.
    void startDetailSync(int generation);
    QCoro::Task<void> handleDetailCaughtUp(int generation);
    void resumePresentationWaiters();
    void applyShell(const TranscriptRecord& row);
    void observationFailed(const std::exception_ptr& error, int generation);
    void stopTask(TaskHandle& task, void (MemoryDetailViewModel::*changed)());

    // Detail from the local row.
    void applySnapshot(const TranscriptRecord& row, int generation);
    void applyLightState(const TranscriptRecord& row);
    void requestHeavyDetailIfNeeded(const TranscriptRecord& row);
    QString fingerprint(const TranscriptRecord& row);

    // ---- notes -------------------------------------------------------------------------------
    void scheduleCreationRetry();
    // Waits a while for a running save, then saves what is still unsent.
    QCoro::Task<void> sendUnsentNotes();
    // Keeps the unsent notes in the account's journal; none unsent, the entry goes.
    void journalNotes() const;
    // A text note not yet known to the backend is journaled, so that a crash leaves it to be made.
    void journalCreation() const;
    // Notes typed here before a crash, kept by the journal, become the local notes again.
    void restoreDraftNotes();
    // The notes' entry another held was let go: this model takes it, and sends what is unsent.
    void takeOverNotes();
    // Whether another taker holds the notes' entry: this model's saves wait for it.
    bool heldElsewhere() const;
    // Once the memory's server notes had a chance to arrive (it presents): sends the restored notes.
    void sendRestoredNotes();
    // Once the restored notes are saved, or the model goes, another may take the entry up.
    void releaseNotesClaim();
    void flushOnQuit();

    // ---- jobs --------------------------------------------------------------------------------
    using StatusHandler = std::function<void(MemoryDetailViewModel&, const ProcessingStatusChange&)>;
    using RowState = ProcessingStatusObserver::TrackedState;
    // Follows the row through the observer in `slot`, replacing the one it held. `before` is the row
    // as read before the job was requested: until the row moves away from it, its old state is no
    // report of the job.
    void followRow(std::shared_ptr<ProcessingStatusObserver>& slot, std::optional<RowState> before,
                   StatusHandler handler);

    // ---- potential actions -------------------------------------------------------------------
    std::shared_ptr<PotentialActionsModel> makePotentialActions();
    // Starts a reload that holds the potential actions, not this model, until it ends.
    void startPotentialActionsReload();

    class PresentationWaiter;

    // The light columns the detail shows (title, status, summary, length, date, type): a change of
    // one of them rebuilds the detail like a change of the heavy columns.
    struct DetailLightColumns {
        std::optional<QString> editedName;
        std::optional<QString> name;
        std::optional<QString> status;
        std::optional<QString> summary;
        std::optional<qint64> durationSeconds;
        std::optional<QString> date;
        std::optional<QString> captureType;
        bool operator==(const DetailLightColumns&) const = default;
    };
    static DetailLightColumns detailLightColumns(const TranscriptRecord& row);

    const Clock* clock_;
    Shell shell_;
    std::optional<MemoryDetailResponse> detail_;
    std::optional<QString> givenTitle_;
    bool knownTextNote_ = false;
    bool isLoading_ = false;
    std::optional<QString> error_;
    bool didTimeout_ = false;
    EditedText notes_;
    bool isSavingNotes_ = false;
    bool notesSaveFailed_ = false;
    std::optional<QString> notesSyncMessage_;
    bool serverNotesFetched_ = false;
    QStringList attendees_;
    std::optional<QStringList> pendingAttendees_;
    QStringList syncedAttendees_;
    std::optional<QString> attendeesSaveError_;
    // The participants save on the wire, and the newest list saved meanwhile that waits for it.
    bool isSendingAttendees_ = false;
    std::optional<QStringList> waitingAttendees_;
    bool isSummarizing_ = false;
    bool summaryInProgressFromSync_ = false;
    CaptureSelection selection_;
    CaptureSelection syncedSelection_;
    std::optional<CaptureSelection> pendingSelection_;
    std::optional<QString> captureSaveError_;
    std::optional<SummaryProvenance> summaryProvenance_;
    // The send of the newest selection: stopped by a newer change, whose own send supersedes it.
    TaskHandle captureSaveTask_;
    TypingSaveTimer captureTyping_;
    std::optional<QString> summarizeError_;
    bool isRetranscribing_ = false;
    std::optional<QString> retranscribeError_;
    bool retranscribeNeedsConfirmation_ = false;
    std::optional<QString> retranscribeNotice_;
    bool isFavorite_;
    bool isDeleted_ = false;
    std::shared_ptr<PotentialActionsModel> potentialActions_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<NoteSyncing> noteService_;
    QString memoryId_;
    std::shared_ptr<ProcessingStatusObserver> statusObserver_;
    std::shared_ptr<ProcessingStatusObserver> retranscribeObserver_;
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<DetailShapeSubscribing> shapeSyncManager_;
    TaskHandle detailObservationTask_;
    TaskHandle detailReadyTimeoutTask_;
    bool isDetailCaughtUp_ = false;
    std::vector<std::coroutine_handle<>> presentationWaiters_;
    int loadGeneration_ = 0;
    std::optional<QString> lastAppliedFingerprint_;
    int snapshotApplyCount_ = 0;
    std::set<QString> presentedHeavyKeys_;
    // The heavy columns the last fingerprint was taken of: a row that brings them unchanged is not
    // digested again.
    std::array<std::optional<QString>, 7> fingerprintedColumns_;
    std::optional<QString> fingerprintOfColumns_;
    std::optional<DetailLightColumns> appliedLightColumns_;
    NoteCreation creation_;
    std::shared_ptr<NoteCreationAttempt> creationTask_;
    TaskHandle creationRetryTask_;
    std::vector<std::chrono::milliseconds> creationRetryDelays_;
    Sleep sleep_;
    LateCreationRefresh lateCreationRefresh_;
    int creationRetryAttempt_ = 0;
    bool isImprovingNotes_ = false;
    std::optional<QString> improveNotesMessage_;
    // Notes restored from the journal that the load still has to send.
    bool restoredNotesUnsent_ = false;
    // The journal's notes entry is this model's to send: another model of the memory leaves it.
    bool notesClaimed_ = false;
    // The notes taken up from the journal.
    QString takenUpNotes_;
    // Keeps the notes' flush registered for the program's quit while the model lives.
    std::shared_ptr<void> quitFlush_;
};

} // namespace keldra
