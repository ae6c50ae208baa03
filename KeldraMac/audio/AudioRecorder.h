#pragma once

#include "audio/AudioChunkProcessor.h"
#include "audio/AudioDevice.h"
#include "audio/AudioHardware.h"
#include "audio/AudioMixer.h"
#include "audio/DeliveryCounter.h"
#include "audio/MicActivity.h"
#include "api/models/SourceActivityFrames.h"
#include "api/models/SourceSessionAnchor.h"
#include "core/Clock.h"
#include "logging/RemoteLog.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class MixedOutputHandler;
class SourceAudioWriter;
class SystemAudioCapturer;

// The recording engine of one recording at a time: the microphone through a capture engine bound
// to the chosen device, and, when the computer's audio can be captured, that audio mixed in by an
// AudioMixer; everything reaches the chunk processor as 16 kHz mono 16-bit PCM. It keeps the
// microphone alive through device and format changes, rebuilds the system-audio capture after
// route changes and silences, and at stop encodes the recording to M4A.
//
// Main thread only; capture, mixing and chunking run on their own threads and come back as
// queued calls that do nothing once the recorder is gone.
class AudioRecorder : public QObject {
    Q_OBJECT

public:
    using Fields = QMap<QString, QString>;
    using ChunkReady = std::function<void(const QByteArray& wavData, double start, double end, std::int64_t index)>;
    using MeterUpdate = std::function<void(double duration, float level)>;

    static constexpr double sampleRate = 16000;
    static constexpr std::uint32_t channels = 1;
    static constexpr std::int64_t tapBufferFrames = 4096;

    explicit AudioRecorder(AudioHardware& hardware, const Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~AudioRecorder() override;

    bool isRecording() const { return isRecording_; }
    bool isPaused() const { return isPaused_; }
    double duration() const { return duration_; }
    float audioLevel() const { return audioLevel_; }
    bool isSystemAudioSilent() const { return isSystemAudioSilent_; }
    const std::vector<AudioDevice>& availableDevices() const { return availableDevices_; }
    const std::optional<AudioDevice>& selectedDevice() const { return selectedDevice_; }
    const std::optional<QString>& audioFileURL() const { return audioFileURL_; }
    const std::optional<QString>& savedSourcesFileURL() const { return savedSourcesFileURL_; }
    const std::optional<Timestamp>& recordingStartedAt() const { return recordingStartedAt_; }
    const std::optional<SourceDevice>& micDeviceInfo() const { return micDeviceInfo_; }
    const std::optional<SourceDevice>& outputRouteInfo() const { return outputRouteInfo_; }
    AudioChunkProcessor& chunkProcessor() { return chunkProcessor_; }
    DeliveryCounter& deliveryCounter() { return deliveryCounter_; }
    MicActivity& micActivity() { return micActivity_; }

    void setOnChunkReady(ChunkReady callback) { onChunkReady_ = std::move(callback); }
    void setOnMeterUpdate(MeterUpdate callback) { onMeterUpdate_ = std::move(callback); }

    // Devices.
    void refreshAvailableDevices();
    // Throws when switching the running recording's microphone fails (the selection goes back).
    void selectDevice(AudioDevice device);

    // Throws: the chunk processor's RecordingFileError, AudioRecorderError, or the engine's error.
    QCoro::Task<void> startRecording();
    // Never fails; does nothing unless recording. A stop asked for while one runs ends with it.
    QCoro::Task<void> stop();
    void pause();
    // Throws when the microphone cannot start again; the recording then stays paused.
    QCoro::Task<void> resume();

    // Records kept beside the recording; they answer after the stop from the flushed mixer.
    std::optional<SourceSessionAnchor> sourceSessionAnchor();
    std::optional<SourceActivityFrames> sourceActivity(std::int64_t wavByteCount, double chunkStart);
    std::optional<SourceActivityFrames> recordingSourceActivity();

    // Whether the microphone may be used. The sound server lets the session's programs record
    // without asking, so this is whether there is a microphone to record from at all.
    static QCoro::Task<bool> requestMicrophoneAccess(AudioHardware& hardware = AudioHardware::system());
    // The sound server this recorder captures from.
    AudioHardware& hardware() const { return hardware_; }

    // Level from 0 to 1 of a capture buffer, from at most about 128 of its samples.
    static float meterLevel(const MicTapBuffer& buffer);
    // The format to tap the engine's input in: the device's own rate when the engine reports another.
    static std::optional<InputFormat> tapFormat(MicEngine& engine, AudioHardware& hardware,
                                                std::optional<AudioDeviceID> deviceID);
    // The record the stop prints and logs once per recording: the mixer's counters, the
    // milliseconds at 16 kHz.
    static Fields mixerDiagnosticsRecord(const AudioMixer::Stats& stats, std::int64_t frames, std::int64_t pauses,
        std::int64_t tapDrops, int systemRebuilds, int systemDropouts, int micRebuilds);
    // A rate that always shows its fraction: "44100.0".
    static QString rateText(double rate);
    // "48000.0Hz/2ch", "unknown" for none.
    static QString formatText(const std::optional<InputFormat>& format);

    // The periodic work of one tick of the duration timer; the timer calls it every 0.2 s.
    void durationTick();
    // Each of them runs on its own within the tick; exposed for the timer and for checks.
    void checkMicHealth();
    void checkTapReport();
    void checkSystemAudioSilence();
    void checkSourceQuiet();

signals:
    void recordingStateChanged();
    void stopFinished();
    void meterChanged();
    void devicesChanged();
    void filesChanged();

private:
    friend class AudioRecorderTestAccess;

    // Start, binding and taps.
    void startCapture(bool permission);
    void startMixerPath(std::unique_ptr<MicEngine> engine, InputFormat format, std::optional<AudioDeviceID> micDevice);
    void startDirectPath(std::unique_ptr<MicEngine> engine, InputFormat format);
    void finishStart(std::optional<AudioDeviceID> bound, InputFormat format);
    std::shared_ptr<SourceAudioWriter> makeSourceWriter() const;
    void bindMicEngine(AudioDeviceID deviceID, const QString& name);
    void startOrRestoreOld(MicEngine& engine, const std::optional<InputFormat>& oldFormat);
    void observeEngineConfiguration(MicEngine& engine);
    void watchMicFormat(AudioDeviceID deviceID, const InputFormat& format);
    void resetSystemTapWatch();
    void startRouteMonitor();
    MicEngine::TapBlock makeMixerTap(std::shared_ptr<AudioMixer> mixer);
    MicEngine::TapBlock makeDirectTap();
    void noteTapBuffer(QPointer<AudioRecorder> recorder, const MicTapBuffer& buffer);
    AudioChunkProcessor::ProcessCompletion deliveryHandler();
    void deliver(std::vector<AudioChunkProcessor::AudioChunkPayload> chunks, float level);
    void meterFromTap(float level);
    void startDurationTimer(bool endsOnPause);
    void setDuration(double duration);
    void setAudioLevel(float level);
    void notifyMeter();

    // Recovery.
    void switchMicrophoneWhileRecording(const AudioDevice& device);
    void scheduleMicRebind(std::function<void()> work);
    void rebindAfterFormatChange();
    void recoverAfterConfigurationChange();
    void rebuildMic(const QString& reason);

    // Stop.
    QCoro::Task<void> stopOnce();
    void tearDownMicrophone();
    void tearDownSystemAudio();
    void setAudioFileURL(const std::optional<QString>& url);
    void logStopStage(const QString& stage);
    QCoro::Task<void> waitForPendingDeliveries(double timeoutSeconds);
    void logMixerDiagnostics(std::int64_t tapDrops);

    // Routes and the system tap.
    void outputRouteChanged();
    void routeMonitorChanged(const QStringList& reasons);
    void rebuildSystemTap(const QString& reason);
    void reportSystemTap(const QString& reason);
    std::optional<QString> saveRawTapClip();
    void logTapEvent(RemoteLog::Level level, const QString& message, Fields fields);
    std::optional<SourceActivityFrames> framesOf(std::int64_t first, std::int64_t end);

    // Event log.
    // One "[AudioRecorder] " line on standard output.
    static void console(const QString& line);
    void logEventWithContext(const QString& message, RemoteLog::Level level, const Fields& extra);
    void logEvent(RemoteLog::Level level, const QString& message, Fields fields);

    // Seconds of system uptime, and wall-clock time.
    double uptime() const;
    Timestamp now() const;
    // Wall-clock seconds from the instant to now.
    double secondsSince(Timestamp instant) const;

    AudioHardware& hardware_;
    const Clock& clock_;

    bool isRecording_ = false;
    bool isPaused_ = false;
    double duration_ = 0;
    float audioLevel_ = 0;
    bool isSystemAudioSilent_ = false;
    std::vector<AudioDevice> availableDevices_;
    std::optional<AudioDevice> selectedDevice_;
    std::unique_ptr<MicEngine> audioEngine_;
    Timestamp recordingStartDate_;
    std::optional<Timestamp> recordingStartedAt_;
    QTimer durationTask_;
    bool durationTaskEndsOnPause_ = false;
    std::optional<QString> audioFileURL_;
    AudioChunkProcessor chunkProcessor_;
    DeliveryCounter deliveryCounter_;
    MicActivity micActivity_;
    bool hasExplicitDeviceSelection_ = false;
    std::unique_ptr<SystemAudioCapturer> systemAudioCapturer_;
    // Shared with the handlers that run on the mixer's and the processor's threads.
    std::shared_ptr<AudioMixer> audioMixer_;
    std::shared_ptr<MixedOutputHandler> mixedOutputHandler_;
    std::optional<SourceDevice> micDeviceInfo_;
    std::function<MicEngine::TapBlock()> micTapFactory_;
    std::optional<AudioDeviceID> micDeviceID_;
    std::optional<InputFormat> micBoundFormat_;
    std::unique_ptr<AudioChangeWatcher> micFormatWatcher_;
    QTimer micRebindTask_;
    std::function<void()> micRebindWork_;
    bool observesEngine_ = false;
    int micRecoveries_ = 0;
    int micRecoveriesThisFault_ = 0;
    std::optional<Timestamp> lastMicRecoveryAt_;
    // Uptime at the end of the last rebuild that bound an engine: the binding marks a buffer time
    // of its own, and only buffers after it show that the microphone delivers again.
    std::optional<double> lastMicRebindUptime_;
    std::optional<SourceDevice> outputRouteInfo_;
    std::unique_ptr<AudioChangeWatcher> outputRouteWatcher_;
    std::unique_ptr<AudioRouteMonitor> routeMonitor_;
    QMap<QString, double> quietSourcesSince_;
    QTimer systemRebuildTask_;
    std::optional<SourceDevice> systemTapRoute_;
    int systemRebuilds_ = 0;
    std::optional<Timestamp> lastSystemRebuildAt_;
    int systemRebuildsThisSilence_ = 0;
    int systemDropoutsLogged_ = 0;
    std::optional<Timestamp> lastTapReportAt_;
    int rawTapClipsSaved_ = 0;
    std::shared_ptr<SourceAudioWriter> sourceAudioWriter_;
    std::optional<QString> savedSourcesFileURL_;
    ChunkReady onChunkReady_;
    MeterUpdate onMeterUpdate_;
    double pausedDuration_ = 0;
    std::chrono::steady_clock::time_point stopStageMark_;
    bool isStopping_ = false;
};

} // namespace keldra
