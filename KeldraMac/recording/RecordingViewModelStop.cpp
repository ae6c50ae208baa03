// Stop and save, the automatic stop, resume, tear-down and delete of a recording.

#include "recording/RecordingViewModel.h"

#include "audio/AudioRecorder.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "logging/RemoteLog.h"
#include "recording/RecordingFollowUp.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <QPointer>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cmath>

namespace keldra {

namespace {

QString wholeSecondsText(std::optional<double> seconds)
{
    // A missing, NaN or infinite value gives an empty string, and it keeps the cast below away
    // from values it cannot convert. 12.9 becomes "12".
    if (!seconds || !std::isfinite(*seconds))
        return {};
    return QString::number(static_cast<qint64>(std::trunc(*seconds)));
}

QString reasonText(RecordingSilenceAlert::Warning reason)
{
    return reason == RecordingSilenceAlert::Warning::noSpeech ? QStringLiteral("noSpeech")
                                                              : QStringLiteral("timeLimit");
}

} // namespace

QCoro::Task<void> RecordingViewModel::stop()
{
    // A second stop during the commit returns here, so one recording is not committed twice at the
    // same time.
    if (isCommitting_)
        co_return;
    const Bound bound(this);
    // From the first step on: a recovery started meanwhile would commit the same row.
    const RecordingFollowUp::CommitClaim claim(memoryId_);
    notesSave_.stop();
    setIsDeleting(false);
    setIsCommitting(true);
    setIsRecording(false);

    HeldLease finalizing;
    if (captureLease_ && captureLease_->owner) {
        // The finalizing lease begins before the capture lease ends, so the owner is not left
        // without a lease between recording and saving.
        finalizing.lease = captureLease_->owner->begin(LocalWork::Kind::finalizing);
        endLease(captureLease_);
    }
    setCaptureLease(nullptr);
    // Logged before the recorder stops, so the duration and segment count leave out chunks that
    // finish during the wait below.
    logStoppedEvent();

    auto mark = clock_.monotonicNow();
    co_await bound(stopRecorder(recorder_));
    mark = logStopStep(QStringLiteral("recorder.stop"), mark, clock_);
    // Waited for after the recorder has stopped and before the save, so transcription still in
    // flight gets its chance to finish before the commit.
    co_await bound(waitForPendingChunks());
    mark = logStopStep(
        QStringLiteral("waiting for in-flight chunks (%1 left)").arg(pendingChunks_), mark, clock_);
    const bool saved = co_await bound(saveRecording());
    logStopStep(QStringLiteral("commit"), mark, clock_);
    setIsCommitting(false);
    // A failed save ends here: no audio upload, no post-stop work and no completed id, so nothing
    // is started for a memory whose commit did not go through.
    if (!saved)
        co_return;
    // Hands the lease on to the upload and leaves null behind, so it has one holder and lasts
    // until the upload is over.
    finishAudioUpload(std::exchange(finalizing.lease, nullptr));
    startPostStopWork();
    setCompletedMemoryId(memoryId_);
}

QCoro::Task<void> RecordingViewModel::autoStop(RecordingSilenceAlert::Warning reason)
{
    if (!isRecording_ || isCommitting_)
        co_return;
    if (reason == RecordingSilenceAlert::Warning::noSpeech)
        trimLinesFrom_ = noSpeech_.lastSpeechEnd();
    logAutoStop(reason, noSpeech_.silentSeconds(noSpeech_.keptAt));
    co_await stop();
}

// The trim point is read when the event is sent, as the save may still change it.
void RecordingViewModel::logAutoStop(RecordingSilenceAlert::Warning reason, double silent)
{
    // The entry runs on a later turn of the event loop, when the view model may be gone. The
    // guarded pointer is then null and trimFrom is sent empty; the other values were copied
    // beforehand.
    QPointer<RecordingViewModel> self(this);
    const QString id = memoryId_.value_or(QString());
    QTimer::singleShot(0, [self, id, reason, silent] {
        const std::shared_ptr<RemoteLog> log = RemoteLog::current();
        if (!log)
            return;
        log->logFields(RemoteLog::Level::info, QStringLiteral("Recording stopped automatically"),
                       QStringLiteral("Recording"),
                       {{QStringLiteral("memoryId"), id},
                        {QStringLiteral("reason"), reasonText(reason)},
                        {QStringLiteral("noSpeechSeconds"), wholeSecondsText(silent)},
                        {QStringLiteral("trimFrom"), wholeSecondsText(self ? self->trimLinesFrom_ : std::nullopt)}});
    });
}

QCoro::Task<void> RecordingViewModel::resume()
{
    const Bound bound(this);
    std::exception_ptr failure;
    // The recording stays paused on a failure and the screen still offers Resume; the event records
    // the user's act either way.
    co_await bound(keepingFailure(resumeRecorder(recorder_), failure));
    logResumedEvent();
}

QCoro::Task<void> RecordingViewModel::tearDown()
{
    const Bound bound(this);
    // The callbacks go before the recorder stops, so a last chunk does not start new transcription
    // work. Unlike stop(), this path saves nothing.
    detachTranscription();
    setPendingChunks(0);
    if (recorder_->isRecording()) {
        co_await bound(stopRecorder(recorder_));
        setIsRecording(false);
    }
    endLease(captureLease_);
    setCaptureLease(nullptr);
}

void RecordingViewModel::detachTranscription()
{
    // The callbacks are emptied before the tasks are cancelled; otherwise a chunk arriving in
    // between could start a task that the cancel has missed. The engine is let go last, after its
    // observer.
    recorder_->setOnChunkReady({});
    recorder_->setOnMeterUpdate({});
    cancelChunkTasks();
    releaseStatusObserver();
    setTranscriptionEngine(nullptr);
}

QCoro::Task<void> RecordingViewModel::deleteRecording()
{
    // With no recording running and no transcript lines there is nothing to delete, so no event is
    // logged either.
    if (!isRecording_ && transcriptLines_.empty())
        co_return;
    const Bound bound(this);
    // Copied before the first await, so the row deleted at the end is the one this call was made
    // for, even if memoryId_ changes meanwhile.
    const std::optional<QString> deletedId = memoryId_;
    logDeletedEvent(deletedId.value_or(QString()));
    setIsDeleting(true);
    // A pending notes save is cancelled so that it does not send text for a memory being deleted.
    notesSave_.stop();
    detachTranscription();
    co_await bound(stopRecorder(recorder_));
    setIsRecording(false);
    endLease(captureLease_);
    setCaptureLease(nullptr);
    setPendingChunks(0);
    setTranscriptLines({});
    if (!deletedId || !database_)
        co_return;
    try {
        // The row goes last, when the session's own state is already cleared. A failure is
        // therefore only printed: the screen is reset, but the local row may remain.
        auto removing = removeRecordRow(*deletedId);
        co_await std::move(removing);
    } catch (const std::exception& error) {
        printLine(lcAudio, QtInfoMsg,
                  QStringLiteral("[RecordingViewModel] Failed to delete optimistic record: ")
                      + QString::fromUtf8(error.what()));
    }
}

// Takes the shared pointer by value, so the coroutine keeps the recorder alive until the stop has
// finished even if the view model lets go of it.
QCoro::Task<void> RecordingViewModel::stopRecorder(std::shared_ptr<AudioRecorder> recorder)
{
    co_await recorder->stop();
}

QCoro::Task<void> RecordingViewModel::resumeRecorder(std::shared_ptr<AudioRecorder> recorder)
{
    co_await recorder->resume();
}

} // namespace keldra
