/*
 * Ends a recording in fixed stages: the microphone and system audio go first, then the mixer is
 * flushed, the source writer closed and the chunk processor stopped, and after that come the M4A
 * encodes and a bounded wait for outstanding deliveries. stop() is the gate that lets one run
 * through at a time, while stopOnce() holds the sequence. The order matters because each step
 * relies on the producers before it being silent. The recording flags are cleared at the very end,
 * so the recorder still counts as recording during the encodes. One shared time mark is moved
 * along by the logging to time the stages.
 */
#include "AudioRecorder.h"

#include "audio/AudioEncoder.h"
#include "audio/AudioMixer.h"
#include "audio/SourceAudioWriter.h"
#include "audio/SystemAudioCapturer.h"
#include "core/Console.h"

#include <QCoreApplication>
#include <QUrl>

#include <QCoroSignal>
#include <qcorotimer.h>

#include <coroutine>

namespace keldra {

namespace {

using namespace std::chrono_literals;

// QMap iterates in key order, so equal records give equal text: a→1 and b→2 become ["a": "1", "b":
// "2"], and an empty map gives [].
QString stringMapText(const QMap<QString, QString>& record)
{
    QStringList pairs;
    for (auto field = record.cbegin(); field != record.cend(); ++field)
        pairs.append(u'"' + field.key() + QStringLiteral("\": \"") + field.value() + u'"');
    return u'[' + pairs.join(QStringLiteral(", ")) + u']';
}

// Ends the processor's recording and resumes the awaiting stop on the main thread: the
// completion runs on the processor's queue and only posts. A recorder gone meanwhile is not
// resumed into.
class ProcessorStop {
public:
    // Kept as a QPointer, which turns null when the recorder is destroyed.
    explicit ProcessorStop(AudioRecorder& recorder) : recorder_(&recorder) {}

    bool await_ready() const noexcept { return false; }
    // The awaiter is a temporary of the co_await expression and lives in the suspended coroutine,
    // so capturing this stays valid until the coroutine is resumed or destroyed. The QPointer is
    // copied into the lambda separately for the case where it is not.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The last chunk ends at the recorded duration.
        const double endTime = recorder_->duration();
        recorder_->chunkProcessor().stop(endTime, [this, waiting, recorder = recorder_](AudioChunkProcessor::StopResult result) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, waiting, recorder, result = std::move(result)]() mutable {
                    // Tests the captured copy, not recorder_, so nothing of the awaiter or the
                    // handle is touched before the recorder is known to exist.
                    if (!recorder)
                        return;
                    // The result has to be in place before resume(), which runs await_resume() at
                    // once.
                    result_ = std::move(result);
                    waiting.resume();
                },
                Qt::QueuedConnection);
        });
    }
    AudioChunkProcessor::StopResult await_resume() { return std::move(result_); }

private:
    QPointer<AudioRecorder> recorder_;
    AudioChunkProcessor::StopResult result_;
};

} // namespace

// Callers that arrive during a running stop come back with the recording ended: stopOnce() has
// cleared isRecording_ by then, so they leave at the second check. Without a recording the call
// returns and emits nothing.
QCoro::Task<void> AudioRecorder::stop()
{
    // A second stop (Cancel pressed twice, the screen going during its Cancel) waits for the one
    // running: tearing down and ending the processor again would race it, and its late result
    // would point the recording at the WAV file the first stop had encoded away.
    while (isStopping_)
        co_await qCoro(this, &AudioRecorder::stopFinished);
    if (!isRecording_)
        co_return;
    // Set before the first suspension, so a stop that arrives while stopOnce() is suspended finds
    // it and waits.
    isStopping_ = true;
    co_await stopOnce();
    // Cleared before the signal. A waiter resumed by stopFinished tests the flag again, and if it
    // were still set it would wait for a signal that has already gone.
    isStopping_ = false;
    emit stopFinished();
}

QCoro::Task<void> AudioRecorder::stopOnce()
{
    stopStageMark_ = clock_.monotonicNow();
    tearDownMicrophone();
    logStopStage(QStringLiteral("mic engine"));

    // Read before the teardown, which resets the capturer and its count with it. Without system
    // audio the figure is 0.
    const std::int64_t tapDrops = systemAudioCapturer_ ? systemAudioCapturer_->droppedIOBlockCount() : 0;
    tearDownSystemAudio();
    // Flushed when both sources are down, and while the source writer and the processor are still
    // open.
    if (audioMixer_)
        audioMixer_->flush();
    // Logged after the flush so that the statistics include its effect.
    logMixerDiagnostics(tapDrops);
    std::optional<QString> sourcesFile;
    if (sourceAudioWriter_) {
        sourcesFile = sourceAudioWriter_->close();
        sourceAudioWriter_.reset();
    }
    logStopStage(QStringLiteral("system audio teardown, mixer flush, source writer"));

    // Suspends until the processor's completion has been posted back to the main thread.
    const AudioChunkProcessor::StopResult result = co_await ProcessorStop(*this);
    logStopStage(QStringLiteral("chunk processor stop"));
    // Points at the WAV first, so there is a file to show while the encode runs. A successful
    // encode replaces it below; a failed one leaves it. A result without a file clears the URL.
    setAudioFileURL(result.fileURL);
    // The last chunks are handed on before the encodes, so they don't have to wait for them.
    for (const AudioChunkProcessor::AudioChunkPayload& chunk : result.finalChunks) {
        if (onChunkReady_)
            onChunkReady_(chunk.wavData, chunk.start, chunk.end, chunk.index);
    }
    if (result.fileURL) {
        try {
            const QUrl encoded = co_await AudioEncoder::encodeM4A(QUrl::fromLocalFile(*result.fileURL));
            setAudioFileURL(encoded.toLocalFile());
        } catch (const std::exception& error) {
            console(QStringLiteral("M4A encoding failed, keeping WAV: ") + QString::fromUtf8(error.what()));
        }
        logStopStage(QStringLiteral("M4A encode"));
    }
    // Runs after the first encode has finished, whether or not that one succeeded; each has its
    // own catch, so one failure doesn't cost the other file.
    if (sourcesFile) {
        try {
            const QUrl encoded = co_await AudioEncoder::encodeM4A(QUrl::fromLocalFile(*sourcesFile));
            savedSourcesFileURL_ = encoded.toLocalFile();
            emit filesChanged();
        } catch (const std::exception& error) {
            console(QStringLiteral("Stereo source encoding failed, keeping WAV: ") + QString::fromUtf8(error.what()));
        }
        logStopStage(QStringLiteral("stereo source encode"));
    }
    // Comes after the final chunks were handed out above, and gives up after 1.5 seconds so that a
    // stuck delivery can't hold the stop open.
    co_await waitForPendingDeliveries(1.5);
    logStopStage(QStringLiteral("pending deliveries"));

    isRecording_ = false;
    isPaused_ = false;
    pausedDuration_ = 0;
    setAudioLevel(0);
    isSystemAudioSilent_ = false;
    emit recordingStateChanged();
    // duration_ is not reset here, so the last meter update carries the duration as it stands.
    if (onMeterUpdate_)
        onMeterUpdate_(duration_, audioLevel_);
}

// The tap is gone and no tap call runs once this returns, so nothing more reaches the mixer or
// the processor.
void AudioRecorder::tearDownMicrophone()
{
    // The tap goes before the engine is stopped and destroyed. The state below is cleared even
    // when there was no engine.
    if (audioEngine_) {
        audioEngine_->removeTap();
        audioEngine_->stop();
        audioEngine_.reset();
    }
    micTapFactory_ = nullptr;
    micRebindTask_.stop();
    micRebindWork_ = nullptr;
    micFormatWatcher_.reset();
    micDeviceID_.reset();
    micBoundFormat_.reset();
    observesEngine_ = false;
    durationTask_.stop();
}

void AudioRecorder::tearDownSystemAudio()
{
    outputRouteWatcher_.reset();
    if (routeMonitor_) {
        routeMonitor_->stop();
        routeMonitor_.reset();
        // Must precede the clear() below, because it reports the keys of quietSourcesSince_.
        // Nothing is logged when no route monitor was running.
        logEventWithContext(QStringLiteral("Recording audio route at stop"), RemoteLog::Level::info,
            {{QStringLiteral("quietSources"), quietSourcesSince_.keys().join(u',')}});
        quietSourcesSince_.clear();
    }
    systemRebuildTask_.stop();
    if (systemAudioCapturer_) {
        systemAudioCapturer_->invalidate();
        systemAudioCapturer_.reset();
    }
}

// Listeners hear about real changes: setting the same path again, or none over none, emits
// nothing.
void AudioRecorder::setAudioFileURL(const std::optional<QString>& url)
{
    if (audioFileURL_ == url)
        return;
    audioFileURL_ = url;
    emit filesChanged();
}

// Measures from the previous mark and then moves it, so the stages add up to the whole stop,
// suspended time included. stopOnce() sets the first mark; 120 ms later "mic engine" prints as
// 0.120 seconds.
void AudioRecorder::logStopStage(const QString& stage)
{
    const auto now = clock_.monotonicNow();
    const double seconds = std::chrono::duration<double>(now - stopStageMark_).count();
    console(QStringLiteral("stop: %1 took %2 seconds").arg(stage, QString::number(seconds, 'f', 3)));
    stopStageMark_ = now;
}

// Bounded by the monotonic clock: a wall clock set back during the wait would stall the stop.
QCoro::Task<void> AudioRecorder::waitForPendingDeliveries(double timeoutSeconds)
{
    // The cast turns fractional seconds into whole clock ticks, so 1.5 stays one and a half
    // seconds and isn't cut to 1.
    const auto deadline = clock_.monotonicNow()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    // With nothing pending this returns without suspending. Sleeping through co_await leaves the
    // main event loop running, which the deliveries need to arrive and lower the count; a blocking
    // sleep would keep them from ever finishing. Running out of time is not reported.
    while (deliveryCounter_.count() >= 1 && clock_.monotonicNow() < deadline)
        co_await QCoro::sleepFor(20ms);
}

AudioRecorder::Fields AudioRecorder::mixerDiagnosticsRecord(const AudioMixer::Stats& stats, std::int64_t frames,
    std::int64_t pauses, std::int64_t tapDrops, int systemRebuilds, int systemDropouts, int micRebuilds)
{
    // Multiplies before the integer division, so the fraction is cut once, at the end; less than a
    // millisecond shows as 0.
    const auto ms = [](std::int64_t samples) { return QString::number(samples * 1000 / AudioMixer::sampleRate); };
    return {
        {QStringLiteral("frames"), QString::number(frames)},
        {QStringLiteral("tapDrops"), QString::number(tapDrops)},
        {QStringLiteral("gapFillEvents"), QString::number(stats.gapFillEvents)},
        {QStringLiteral("gapFillMs"), ms(stats.gapFillSamples)},
        {QStringLiteral("lateDropEvents"), QString::number(stats.lateDropEvents)},
        {QStringLiteral("lateDropMs"), ms(stats.lateDropSamples)},
        {QStringLiteral("lagFallbackMs"), ms(stats.lagFallbackSamples)},
        {QStringLiteral("pauses"), QString::number(pauses)},
        {QStringLiteral("systemTapRebuilds"), QString::number(systemRebuilds)},
        {QStringLiteral("systemDropouts"), QString::number(systemDropouts)},
        {QStringLiteral("micRebuilds"), QString::number(micRebuilds)},
    };
}

void AudioRecorder::logMixerDiagnostics(std::int64_t tapDrops)
{
    if (!audioMixer_)
        return;
    const AudioMixer::Stats stats = audioMixer_->stats();
    const std::int64_t frames = audioMixer_->frameCount();
    const auto pauses = std::int64_t(audioMixer_->recordedPauses().size());
    const Fields record = mixerDiagnosticsRecord(
        stats, frames, pauses, tapDrops, systemRebuilds_, systemDropoutsLogged_, micRecoveries_);
    console(QStringLiteral("Mixer diagnostics: ") + stringMapText(record));
    // The lambda owns a copy of the record and doesn't capture the recorder, so it can run after
    // the recorder is gone. The logger is looked up when it runs and may be absent by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [record] {
            if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
                log->logFields(RemoteLog::Level::info, QStringLiteral("Source activity capture finished"),
                    QStringLiteral("Recording"), record);
        },
        Qt::QueuedConnection);
}

} // namespace keldra
