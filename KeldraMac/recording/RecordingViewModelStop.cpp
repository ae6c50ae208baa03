// Stop and save, the automatic stop, resume, tear-down and delete of a recording.

#include "recording/RecordingViewModel.h"

#include "audio/AudioRecorder.h"
#include "core/Console.h"
#include "logging/RemoteLog.h"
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
    if (isCommitting_)
        co_return;
    QPointer<RecordingViewModel> self(this);
    notesSaveTask_.stop();
    emit notesSaveTaskChanged();
    setIsDeleting(false);
    setIsCommitting(true);
    setIsRecording(false);

    std::shared_ptr<LocalWork::Lease> finalizing;
    if (captureLease_ && captureLease_->owner) {
        finalizing = captureLease_->owner->begin(LocalWork::Kind::finalizing);
        endLease(captureLease_);
    }
    setCaptureLease(nullptr);
    logStoppedEvent();

    auto mark = clock_.monotonicNow();
    co_await stopRecorder(recorder_);
    if (!self) {
        endLease(finalizing);
        co_return;
    }
    mark = logStopStep(QStringLiteral("recorder.stop"), mark, clock_);
    co_await waitForPendingChunks();
    if (!self) {
        endLease(finalizing);
        co_return;
    }
    mark = logStopStep(
        QStringLiteral("waiting for in-flight chunks (%1 left)").arg(pendingChunks_), mark, clock_);
    const bool saved = co_await saveRecording();
    if (!self) {
        endLease(finalizing);
        co_return;
    }
    logStopStep(QStringLiteral("commit"), mark, clock_);
    setIsCommitting(false);
    if (!saved) {
        endLease(finalizing);
        co_return;
    }
    finishAudioUpload(std::move(finalizing));
    startPostStopWork();
    setCompletedMemoryId(memoryId_);
}

QCoro::Task<void> RecordingViewModel::autoStop(RecordingSilenceAlert::Warning reason)
{
    if (!isRecording_ || isCommitting_)
        co_return;
    if (reason == RecordingSilenceAlert::Warning::noSpeech)
        trimLinesFrom_ = noSpeech_.lastSpeechEnd();
    const double silent = noSpeech_.silentSeconds(noSpeech_.keptAt);
    // The trim point is read when the event is sent, as the save may still change it.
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
    co_await stop();
}

QCoro::Task<void> RecordingViewModel::resume()
{
    QPointer<RecordingViewModel> self(this);
    try {
        co_await recorder_->resume();
    } catch (const std::exception&) {
        // The recording stays paused; the screen still offers Resume.
    }
    if (self)
        logResumedEvent();
}

QCoro::Task<void> RecordingViewModel::tearDown()
{
    QPointer<RecordingViewModel> self(this);
    detachTranscription();
    setPendingChunks(0);
    if (recorder_->isRecording()) {
        co_await stopRecorder(recorder_);
        if (!self)
            co_return;
        setIsRecording(false);
    }
    endLease(captureLease_);
    setCaptureLease(nullptr);
}

void RecordingViewModel::detachTranscription()
{
    recorder_->setOnChunkReady({});
    recorder_->setOnMeterUpdate({});
    cancelChunkTasks();
    releaseStatusObserver();
    setTranscriptionEngine(nullptr);
}

QCoro::Task<void> RecordingViewModel::deleteRecording()
{
    if (!isRecording_ && transcriptLines_.empty())
        co_return;
    QPointer<RecordingViewModel> self(this);
    const std::optional<QString> deletedId = memoryId_;
    logDeletedEvent(deletedId.value_or(QString()));
    setIsDeleting(true);
    notesSaveTask_.stop();
    emit notesSaveTaskChanged();
    detachTranscription();
    co_await stopRecorder(recorder_);
    if (!self)
        co_return;
    setIsRecording(false);
    endLease(captureLease_);
    setCaptureLease(nullptr);
    setPendingChunks(0);
    setTranscriptLines({});
    if (!deletedId || !database_)
        co_return;
    try {
        auto removing = removeRecordRow(*deletedId);
        co_await std::move(removing);
    } catch (const std::exception& error) {
        printLine(lcAudio, QtInfoMsg,
                  QStringLiteral("[RecordingViewModel] Failed to delete optimistic record: ")
                      + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> RecordingViewModel::stopRecorder(std::shared_ptr<AudioRecorder> recorder)
{
    co_await recorder->stop();
}

} // namespace keldra
