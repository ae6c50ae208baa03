/*
 * Runs a recording from device choice to chunk delivery. startCapture picks one of two paths: with
 * system audio, the microphone tap and the system capturer feed a shared mixer whose output goes
 * to the chunk processor; without it, the tap converts its buffers and hands them to the processor
 * itself. Buffers are handled on capture threads, while levels and finished chunks are queued to
 * the main thread, where the recorder's state and signals are kept. A repeating timer updates the
 * duration and runs the health checks, and a microphone change binds a new engine to the same
 * mixer or processor through micTapFactory_.
 */
#include "AudioRecorder.h"

#include "audio/AudioMixer.h"
#include "audio/AudioRecorderError.h"
#include "audio/CoreAudioUtils.h"
#include "audio/LazyConverter.h"
#include "audio/MixedOutputHandler.h"
#include "audio/SourceAudioWriter.h"
#include "audio/SystemAudioCapturer.h"
#include "core/Console.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include <utility>

namespace keldra {

namespace {

constexpr int durationTickMilliseconds = 200;

// A NaN rate already fails the comparison with zero; isfinite is there for infinity, which would
// pass it.
bool isUsableFormat(const std::optional<InputFormat>& format)
{
    return format && format->sampleRate > 0 && std::isfinite(format->sampleRate) && format->channelCount > 0;
}

// QMap iterates in key order, so the text is the same whatever the order of insertion: b=2
// inserted before a=1 still gives "a=1, b=2". An empty map gives an empty string.
QString keyValueText(const QMap<QString, QString>& fields)
{
    QStringList pairs;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        pairs.append(field.key() + QStringLiteral("=") + field.value());
    return pairs.join(QStringLiteral(", "));
}

// Runs the work on the main thread unless the recorder is gone by then. Safe from any thread.
template <class Work>
void postToRecorder(QPointer<AudioRecorder> recorder, Work work)
{
    // The call is queued on the application object, so posting needs no live recorder. The pointer
    // is tested when the work runs, not when it is posted, because the recorder may be destroyed
    // in between.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [recorder, work = std::move(work)]() mutable {
            if (recorder)
                work(*recorder);
        },
        Qt::QueuedConnection);
}

// The tap buffer as recording-format PCM in pcm; false drops the buffer.
bool convertTap(LazyConverter& converter, const MicTapBuffer& buffer, QByteArray& pcm)
{
    // A buffer with no room for output is dropped before the converter is touched.
    const std::int64_t capacity = LazyConverter::outputCapacity(buffer);
    return capacity > 0 && converter.convert(buffer, capacity, pcm);
}

} // namespace

AudioRecorder::AudioRecorder(AudioHardware& hardware, const Clock& clock, QObject* parent)
    : QObject(parent)
    , hardware_(hardware)
    , clock_(clock)
    , recordingStartDate_(clock.now())
    , chunkProcessor_(channels, sampleRate, 10)
{
    durationTask_.setInterval(durationTickMilliseconds);
    // The timer ends itself: the first tick after recording stops, or after a pause if it was
    // started with endsOnPause, stops it without updating anything. That can be up to one
    // interval, 200 ms, after the change.
    connect(&durationTask_, &QTimer::timeout, this, [this] {
        if (!isRecording_ || (durationTaskEndsOnPause_ && isPaused_)) {
            durationTask_.stop();
            return;
        }
        durationTick();
    });
    // The delayed works are single shots a new trigger restarts; they die with the recorder.
    micRebindTask_.setSingleShot(true);
    connect(&micRebindTask_, &QTimer::timeout, this, [this] {
        // The work is moved out of the member before it runs, so a rebind it schedules in turn can
        // be stored without destroying the function being executed.
        if (auto work = std::exchange(micRebindWork_, {}))
            work();
    });
    systemRebuildTask_.setSingleShot(true);
    connect(&systemRebuildTask_, &QTimer::timeout, this,
            [this] { rebuildSystemTap(QStringLiteral("output route changed")); });
}

// Capture threads hold the mixer, the processor's counters and this object's activity record:
// stop them before any member goes.
AudioRecorder::~AudioRecorder()
{
    if (audioEngine_) {
        audioEngine_->removeTap();
        audioEngine_->stop();
        audioEngine_.reset();
    }
    // On the mixer path the factory's closure shares ownership of the mixer, as does the
    // capturer's PCM callback. Both must go before the reset of audioMixer_ below, or that reset
    // would not give up the last of these references.
    micTapFactory_ = nullptr;
    if (routeMonitor_)
        routeMonitor_->stop();
    if (systemAudioCapturer_)
        systemAudioCapturer_->invalidate();
    systemAudioCapturer_.reset();
    audioMixer_.reset();
}

// Asks the user nothing: access counts as granted when at least one capture device is listed.
QCoro::Task<bool> AudioRecorder::requestMicrophoneAccess(AudioHardware& hardware)
{
    co_return !hardware.captureDevices().empty();
}

void AudioRecorder::console(const QString& line)
{
    printLine(lcAudio, QtInfoMsg, QStringLiteral("[AudioRecorder] ") + line);
}

// Seconds on the monotonic clock, which a change of the system time does not move. The value has
// no meaning as a date; use it for differences, as the microphone activity record does.
double AudioRecorder::uptime() const
{
    return std::chrono::duration<double>(clock_.monotonicNow().time_since_epoch()).count();
}

Timestamp AudioRecorder::now() const
{
    return clock_.now();
}

// MARK: Devices

void AudioRecorder::refreshAvailableDevices()
{
    std::vector<AudioDevice> devices = AudioDevice::inputDevices(hardware_);
    const bool stillListed = selectedDevice_ && std::any_of(devices.begin(), devices.end(), [&](const AudioDevice& device) {
        return device.id == selectedDevice_->id;
    });
    // An explicit choice ends when its device disappears. From then on the selection follows the
    // default input, and it does not return to the old device by itself when that is plugged in
    // again.
    if (!stillListed && hasExplicitDeviceSelection_)
        hasExplicitDeviceSelection_ = false;
    const bool changed = devices != availableDevices_;
    availableDevices_ = std::move(devices);
    std::optional<AudioDevice> selection = selectedDevice_;
    // Without a valid explicit choice the default is looked up afresh at each refresh, so a
    // changed system default is picked up even when the device list is the same.
    if (!(stillListed && hasExplicitDeviceSelection_))
        selection = AudioDevice::defaultInput(availableDevices_, hardware_);
    const bool selectionChanged = selection != selectedDevice_;
    selectedDevice_ = std::move(selection);
    if (changed || selectionChanged)
        emit devicesChanged();
}

void AudioRecorder::selectDevice(AudioDevice device)
{
    const std::optional<AudioDevice> previous = selectedDevice_;
    selectedDevice_ = device;
    hasExplicitDeviceSelection_ = true;
    if (previous != selectedDevice_)
        emit devicesChanged();
    // The same uid means the same microphone, so choosing it again does not interrupt the running
    // engine.
    if (!isRecording_ || (previous && previous->uid == device.uid))
        return;
    // The selection was already announced above. If the switch fails, the previous one is put back
    // and announced again, so listeners show the old choice before the error reaches the caller.
    try {
        switchMicrophoneWhileRecording(device);
    } catch (...) {
        selectedDevice_ = previous;
        emit devicesChanged();
        throw;
    }
}

// MARK: Start

QCoro::Task<void> AudioRecorder::startRecording()
{
    // The file comes first because both paths need it: makeSourceWriter derives its name from
    // audioFileURL_, and audio may reach the processor as soon as the engine starts.
    const QString file =
        chunkProcessor_.startRecording(AudioChunkProcessor::recordingsDirectory(AudioChunkProcessor::accountKey()));
    setAudioFileURL(file);
    console(QStringLiteral("Recording to: ") + file);
    const bool permission = hardware_.systemAudioAvailable();
    console(QStringLiteral("System audio: available=true, permission=") +
        (permission ? QStringLiteral("true") : QStringLiteral("false")));
    try {
        startCapture(permission);
    } catch (...) {
        // The processor holds the new file open; a later start would replace the handle and leave
        // the file without its header sizes. Nothing was captured into it yet.
        chunkProcessor_.stop(duration_, [](AudioChunkProcessor::StopResult) {});
        throw;
    }
    // Nothing is awaited here. The co_return makes this a coroutine, so an exception from
    // startCapture reaches the caller through the task.
    co_return;
}

void AudioRecorder::startCapture(bool permission)
{
    std::unique_ptr<MicEngine> engine = hardware_.makeMicEngine();
    const std::optional<AudioDeviceID> defaultInput = CoreAudioUtils::defaultInput(hardware_);
    // The stored selection is turned into a current device ID through its uid; the result is empty
    // if the device cannot be found now.
    const std::optional<AudioDeviceID> resolved =
        selectedDevice_ ? CoreAudioUtils::deviceID(hardware_, selectedDevice_->uid) : std::nullopt;
    // Tracks the device whose format the engine is taken to use: the default input until
    // setInputDevice succeeds. A failed bind is logged and recording goes on with the default.
    std::optional<AudioDeviceID> bound = defaultInput;
    if (resolved) {
        try {
            engine->setInputDevice(*resolved);
            console(QStringLiteral("Bound input node to device %1 (%2)").arg(selectedDevice_->name, selectedDevice_->uid));
            bound = resolved;
        } catch (const std::exception& error) {
            console(QStringLiteral("Failed to bind input node to %1: %2")
                    .arg(selectedDevice_->name, QString::fromUtf8(error.what())));
        }
    }
    // This check comes before the resets below, so a missing input format throws while the
    // previous session's mixer, writer and device details are still in place.
    const std::optional<InputFormat> format = tapFormat(*engine, hardware_, bound);
    if (!format)
        throw AudioRecorderError(3, QStringLiteral("Audio input unavailable – no valid format from input node"));

    micActivity_.reset(uptime());
    audioMixer_.reset();
    mixedOutputHandler_.reset();
    micDeviceInfo_.reset();
    outputRouteInfo_.reset();
    sourceAudioWriter_.reset();
    if (savedSourcesFileURL_) {
        savedSourcesFileURL_.reset();
        emit filesChanged();
    }

    if (permission)
        startMixerPath(std::move(engine), *format, resolved ? resolved : defaultInput);
    else
        startDirectPath(std::move(engine), *format);
    finishStart(bound, *format);
}

// Starts the microphone before the system capture. An exception from the engine ends the start,
// whereas one from the capturer is logged and leaves a microphone recording. The mixer is shared
// by the tap, the factory, the capturer's callback and the recorder.
void AudioRecorder::startMixerPath(std::unique_ptr<MicEngine> engine, InputFormat format,
    std::optional<AudioDeviceID> micDevice)
{
    auto mixer = std::make_shared<AudioMixer>(AudioMixer::machHostTicksPerSecond(), clock_);
    std::unique_ptr<SystemAudioCapturer> capturer = hardware_.makeSystemAudioCapturer();
    micDeviceInfo_ = CoreAudioUtils::routeInfo(hardware_, micDevice, false,
        selectedDevice_ ? selectedDevice_->name : QStringLiteral("Unknown"));
    outputRouteInfo_ =
        CoreAudioUtils::routeInfo(hardware_, CoreAudioUtils::defaultOutput(hardware_), true, QStringLiteral("Unknown"));
    // Attached before either source can append, so the first mixed block already has a receiver.
    mixedOutputHandler_ = MixedOutputHandler::attach(*mixer, chunkProcessor_, deliveryCounter_, deliveryHandler());
    capturer->setOnPCMData([mixer](QByteArrayView pcm, std::uint64_t hostTime) { mixer->appendSystem(pcm, hostTime); });
    // Kept for later rebinds: each call makes a new tap with its own converter but on this same
    // mixer, so a new microphone continues the same timeline.
    micTapFactory_ = [this, mixer] { return makeMixerTap(mixer); };
    engine->installTap(tapBufferFrames, format, micTapFactory_());
    engine->start();
    audioEngine_ = std::move(engine);
    console(QStringLiteral("Mic engine started (before system audio tap)"));
    sourceAudioWriter_ = makeSourceWriter();
    if (sourceAudioWriter_)
        mixer->setOnSourceAudio([writer = sourceAudioWriter_](const QByteArray& stereo) { writer->append(stereo); });
    try {
        capturer->start();
        console(QStringLiteral("SystemAudioCapturer started successfully"));
    } catch (const std::exception& error) {
        console(QStringLiteral("SystemAudioCapturer.start() failed: %1. Falling back to mic-only via mixer passthrough.")
                .arg(QString::fromUtf8(error.what())));
    }
    // Stored even when its start failed, so logEventWithContext can still read its format details
    // and the destructor can invalidate it.
    systemAudioCapturer_ = std::move(capturer);
    audioMixer_ = mixer;
    resetSystemTapWatch();
    startRouteMonitor();
}

// Both sources side by side beside the recording, for listening back to what each one caught.
std::shared_ptr<SourceAudioWriter> AudioRecorder::makeSourceWriter() const
{
    if (!audioFileURL_)
        return nullptr;
    const QFileInfo recording(*audioFileURL_);
    // completeBaseName drops just the last suffix: "talk.1.wav" becomes "talk.1.sources.wav" in
    // the same folder.
    return SourceAudioWriter::create(
        recording.path() + u'/' + recording.completeBaseName() + QStringLiteral(".sources.wav"));
}

// audioMixer_ stays null on this path. Code shared by both paths has to test it, as durationTick
// and bindMicEngine do.
void AudioRecorder::startDirectPath(std::unique_ptr<MicEngine> engine, InputFormat format)
{
    console(QStringLiteral("Using direct mic → chunk processor (no system audio)"));
    micTapFactory_ = [this] { return makeDirectTap(); };
    engine->installTap(tapBufferFrames, format, micTapFactory_());
    engine->start();
    audioEngine_ = std::move(engine);
}

// Runs once the engine has started. Levels the tap posted before this point wait in the main
// thread's queue, and meterFromTap ignores any that arrive while isRecording_ is false.
void AudioRecorder::finishStart(std::optional<AudioDeviceID> bound, InputFormat format)
{
    if (bound)
        watchMicFormat(*bound, format);
    micRecoveries_ = 0;
    micRecoveriesThisFault_ = 0;
    lastMicRecoveryAt_.reset();
    // Treats the start as the latest buffer, so the record has a recent time before the first tap
    // call arrives.
    micActivity_.setLastBufferAt(uptime());
    observeEngineConfiguration(*audioEngine_);
    isRecording_ = true;
    isPaused_ = false;
    pausedDuration_ = 0;
    emit recordingStateChanged();
    // Taken after the engine start, so the time spent opening devices does not count towards the
    // duration.
    recordingStartDate_ = now();
    recordingStartedAt_ = recordingStartDate_;
    setDuration(0);
    setAudioLevel(0);
    isSystemAudioSilent_ = false;
    if (onMeterUpdate_)
        onMeterUpdate_(0, 0);
    console(QStringLiteral("Engine started, tapFormat=") + formatText(format) + QStringLiteral(", starting duration timer"));
    startDurationTimer(false);
}

// Takes the engine's input format, or its output format if that is unusable, then lets the
// device's own rate win. With the engine at 48000 Hz and two channels and the device at 16000 Hz,
// the result is 16000 Hz and two channels. If the device's rate cannot be read, the engine's
// format stands; with no usable engine format the result is empty and callers throw.
std::optional<InputFormat> AudioRecorder::tapFormat(
    MicEngine& engine, AudioHardware& hardware, std::optional<AudioDeviceID> deviceID)
{
    std::optional<InputFormat> format = engine.inputFormat();
    if (!isUsableFormat(format))
        format = engine.outputFormat();
    if (!isUsableFormat(format))
        return std::nullopt;
    if (!deviceID)
        return format;
    const std::optional<StreamDescription> device = hardware.streamFormat(*deviceID, AudioScope::input);
    if (!device || !(device->sampleRate > 0) || device->sampleRate == format->sampleRate)
        return format;
    console(QStringLiteral("Engine reports %1 Hz but the mic runs at %2 Hz; tapping at the mic's rate")
            .arg(rateText(format->sampleRate), rateText(device->sampleRate)));
    return InputFormat{device->sampleRate, format->channelCount};
}

// Root mean square of the first channel of the interleaved samples, times 3.5 and capped at 1. An
// RMS of 0.1 shows as 0.35, and anything from about 0.29 up shows as full scale.
float AudioRecorder::meterLevel(const MicTapBuffer& buffer)
{
    if (buffer.frameLength <= 0 || buffer.channelCount == 0 || !buffer.samples)
        return 0;
    // Bounds the work on the tap thread: 512 frames give a step of 4 and 128 reads. Integer
    // division rounds the step down, so 255 frames are all read with a step of 1. The step must
    // never be 0, or the loop would not end.
    const std::int64_t step = buffer.frameLength >= 128 ? buffer.frameLength / 128 : 1;
    double sum = 0;
    std::int64_t count = 0;
    for (std::int64_t frame = 0; frame < buffer.frameLength; frame += step) {
        const double sample = buffer.samples[frame * buffer.channelCount];
        sum += sample * sample;
        ++count;
    }
    return float(std::min(1.0, std::sqrt(sum / double(count)) * 3.5));
}

// MARK: Taps and delivery

MicEngine::TapBlock AudioRecorder::makeMixerTap(std::shared_ptr<AudioMixer> mixer)
{
    // Held by shared pointers so that copies of the tap block use one converter and one call
    // count. A new tap starts with a new converter, since a new engine may deliver another format.
    auto converter = std::make_shared<LazyConverter>();
    auto calls = std::make_shared<std::int64_t>(0);
    // Both pointers are needed: `this` is used directly on the tap thread and relies on the tap
    // being removed before the recorder goes, while the QPointer travels to the main thread and is
    // tested there.
    return [this, recorder = QPointer(this), mixer = std::move(mixer), converter, calls](const MicTapBuffer& buffer) {
        ++*calls;
        // Noted before conversion, so a buffer that fails to convert still counts as microphone
        // activity.
        noteTapBuffer(recorder, buffer);
        QByteArray pcm;
        if (!convertTap(*converter, buffer, pcm))
            return;
        if (*calls == 1)
            console(QStringLiteral("First mic tap → mixer: %1 bytes").arg(pcm.size()));
        mixer->appendMic(pcm, buffer.hostTime);
    };
}

MicEngine::TapBlock AudioRecorder::makeDirectTap()
{
    auto converter = std::make_shared<LazyConverter>();
    return [this, recorder = QPointer(this), converter, onDelivered = deliveryHandler()](const MicTapBuffer& buffer) {
        noteTapBuffer(recorder, buffer);
        QByteArray pcm;
        if (!convertTap(*converter, buffer, pcm))
            return;
        // Counted before the processor gets the audio, because its completion may be posted at
        // once. The matching decrement is the last step of deliver.
        deliveryCounter_.increment();
        chunkProcessor_.process(pcm, onDelivered);
    };
}

// On the tap thread: the activity record, and the level on to the main thread. The engine's tap
// is removed before the recorder goes, so the activity record outlives every call.
void AudioRecorder::noteTapBuffer(QPointer<AudioRecorder> recorder, const MicTapBuffer& buffer)
{
    const float level = meterLevel(buffer);
    micActivity_.noteBuffer(uptime(), level);
    postToRecorder(recorder, [level](AudioRecorder& self) { self.meterFromTap(level); });
}

void AudioRecorder::meterFromTap(float level)
{
    if (!isRecording_ || isPaused_)
        return;
    // Smooths the meter by weighting the new level 0.7 and the old one 0.3: from 0.5, a level of
    // 1.0 gives 0.85, and a silent buffer after that gives 0.255.
    setAudioLevel(0.7f * level + 0.3f * audioLevel_);
    notifyMeter();
}

// The returned handler may be called on a capture or processing thread; it touches no recorder
// state and just moves the chunks into work for the main thread.
AudioChunkProcessor::ProcessCompletion AudioRecorder::deliveryHandler()
{
    return [recorder = QPointer(this)](std::vector<AudioChunkProcessor::AudioChunkPayload> chunks, float level) {
        postToRecorder(recorder, [chunks = std::move(chunks), level](AudioRecorder& self) mutable {
            self.deliver(std::move(chunks), level);
        });
    };
}

// Does not test isRecording_, so chunks finished while a recording is ending still reach
// onChunkReady_.
void AudioRecorder::deliver(std::vector<AudioChunkProcessor::AudioChunkPayload> chunks, float level)
{
    setAudioLevel(level);
    notifyMeter();
    for (const AudioChunkProcessor::AudioChunkPayload& chunk : chunks) {
        if (onChunkReady_)
            onChunkReady_(chunk.wavData, chunk.start, chunk.end, chunk.index);
    }
    // Comes after the callbacks, so a delivery counts as outstanding until its chunks have been
    // handed over.
    deliveryCounter_.decrement();
}

// An unchanged value emits nothing, so meterChanged follows real changes. notifyMeter has no such
// test and calls its handler each time.
void AudioRecorder::setDuration(double duration)
{
    if (duration_ == duration)
        return;
    duration_ = duration;
    emit meterChanged();
}

void AudioRecorder::setAudioLevel(float level)
{
    if (audioLevel_ == level)
        return;
    audioLevel_ = level;
    emit meterChanged();
}

void AudioRecorder::notifyMeter()
{
    if (onMeterUpdate_)
        onMeterUpdate_(duration_, audioLevel_);
}

// MARK: Duration timer

void AudioRecorder::startDurationTimer(bool endsOnPause)
{
    // Set before the start because the timeout handler reads it. Starting a timer that is already
    // running restarts its interval.
    durationTaskEndsOnPause_ = endsOnPause;
    durationTask_.start();
}

void AudioRecorder::durationTick()
{
    // Recomputed from the start date instead of adding 0.2 s per tick, so late or missed ticks
    // cause no drift.
    setDuration(std::chrono::duration<double>(now() - recordingStartDate_).count());
    notifyMeter();
    isSystemAudioSilent_ = audioMixer_ && audioMixer_->systemNeverHadSignal(20);
    checkTapReport();
    checkSystemAudioSilence();
    checkSourceQuiet();
    checkMicHealth();
}

// MARK: Binding

void AudioRecorder::bindMicEngine(AudioDeviceID deviceID, const QString& name)
{
    // Prepares the new engine completely, with device, format and tap, before touching the old
    // one. An exception up to that point leaves the current microphone running.
    if (!audioEngine_ || !micTapFactory_)
        throw AudioRecorderError(4, QStringLiteral("Not recording"));
    std::unique_ptr<MicEngine> engine = hardware_.makeMicEngine();
    engine->setInputDevice(deviceID);
    const std::optional<InputFormat> format = tapFormat(*engine, hardware_, deviceID);
    if (!format)
        throw AudioRecorderError(3, QStringLiteral("Audio input unavailable – no valid format from ") + name);
    engine->installTap(tapBufferFrames, *format, micTapFactory_());
    // When the recording is already paused, neither this pause nor the resume below is made, so
    // the existing pause stays in force. The new engine is then installed without being started.
    if (!isPaused_ && audioMixer_)
        audioMixer_->pause();
    // Read while the old engine is still running, as startOrRestoreOld needs it to put the old tap
    // back.
    const std::optional<InputFormat> oldFormat = audioEngine_->inputFormat();
    audioEngine_->removeTap();
    audioEngine_->stop();
    if (!isPaused_) {
        // The mixer resumes before the engine starts, so the new microphone's first buffers do not
        // arrive at a paused mixer.
        if (audioMixer_)
            audioMixer_->resume();
        startOrRestoreOld(*engine, oldFormat);
    }
    // Reached only if the start succeeded or was not needed. Until here audioEngine_ is the old
    // engine, which is what startOrRestoreOld falls back on.
    audioEngine_ = std::move(engine);
    micActivity_.setLastBufferAt(uptime());
    observeEngineConfiguration(*audioEngine_);
    watchMicFormat(deviceID, *format);
    micDeviceInfo_ = SourceDevice{hardware_.deviceName(deviceID).value_or(name),
        CoreAudioUtils::transportName(hardware_.transportType(deviceID), false)};
    console(QStringLiteral("Mic engine bound to ") + name + QStringLiteral(", format=") + formatText(*format));
}

// Starts the new engine; when it cannot start, the old one takes the microphone back and the new
// engine's error goes on.
void AudioRecorder::startOrRestoreOld(MicEngine& engine, const std::optional<InputFormat>& oldFormat)
{
    try {
        engine.start();
    } catch (...) {
        engine.removeTap();
        // bindMicEngine has already removed the old engine's tap, so it must be installed again
        // before the restart.
        if (oldFormat)
            audioEngine_->installTap(tapBufferFrames, *oldFormat, micTapFactory_());
        // An error from the old engine is swallowed here, so the bare throw below passes on the
        // new engine's error.
        try {
            audioEngine_->start();
        } catch (...) {
        }
        throw;
    }
}

void AudioRecorder::observeEngineConfiguration(MicEngine& engine)
{
    engine.setOnConfigurationChange([recorder = QPointer(this)] {
        // The inner closure may hold a plain pointer because it is stored in the recorder's own
        // micRebindWork_ and goes with it. The engine's callback has no such tie, hence the
        // QPointer.
        if (recorder)
            recorder->scheduleMicRebind([self = recorder.data()] { self->recoverAfterConfigurationChange(); });
    });
    observesEngine_ = true;
}

void AudioRecorder::watchMicFormat(AudioDeviceID deviceID, const InputFormat& format)
{
    micDeviceID_ = deviceID;
    micBoundFormat_ = format;
    // Replaces the watcher of the previously bound device, so format changes are followed on the
    // current microphone.
    micFormatWatcher_ = hardware_.watchInputFormat(deviceID, [recorder = QPointer(this)] {
        if (recorder)
            recorder->scheduleMicRebind([self = recorder.data()] { self->rebindAfterFormatChange(); });
    });
}

// Clears the rebuild counters for a new recording and notes the present output route before the
// watcher is installed, so a route change finds a value to compare with.
void AudioRecorder::resetSystemTapWatch()
{
    systemRebuilds_ = 0;
    lastSystemRebuildAt_.reset();
    systemRebuildsThisSilence_ = 0;
    systemDropoutsLogged_ = 0;
    lastTapReportAt_ = now();
    rawTapClipsSaved_ = 0;
    systemTapRoute_ =
        CoreAudioUtils::routeInfo(hardware_, CoreAudioUtils::defaultOutput(hardware_), true, QStringLiteral("Unknown"));
    outputRouteWatcher_ = hardware_.watchOutputRoute([recorder = QPointer(this)] {
        if (recorder)
            recorder->outputRouteChanged();
    });
}

void AudioRecorder::startRouteMonitor()
{
    // The reasons are carried to the main thread by postToRecorder, and dropped if the recorder is
    // gone by then.
    routeMonitor_ = hardware_.makeRouteMonitor([recorder = QPointer(this)](QStringList reasons) {
        postToRecorder(recorder, [reasons = std::move(reasons)](AudioRecorder& self) { self.routeMonitorChanged(reasons); });
    });
    routeMonitor_->start();
    quietSourcesSince_.clear();
    logEventWithContext(QStringLiteral("Recording audio route at start"), RemoteLog::Level::info, {});
}

// MARK: Event log

void AudioRecorder::logEventWithContext(const QString& message, RemoteLog::Level level, const Fields& extra)
{
    // Later sources win except for the capturer's formats, which fill just the keys the
    // environment lacks. The microphone name then overwrites, and extra overwrites all of these: a
    // micDevice in extra replaces the one built here.
    Fields fields = CoreAudioUtils::audioEnvironment(hardware_);
    if (systemAudioCapturer_) {
        const Fields formats = systemAudioCapturer_->formatDiagnostics();
        for (auto field = formats.cbegin(); field != formats.cend(); ++field) {
            if (!fields.contains(field.key()))
                fields.insert(field.key(), field.value());
        }
    }
    fields.insert(QStringLiteral("micDevice"), micDeviceInfo_
            ? micDeviceInfo_->name + QStringLiteral(" [") + micDeviceInfo_->transport + u']'
            : QStringLiteral("unknown"));
    for (auto field = extra.cbegin(); field != extra.cend(); ++field)
        fields.insert(field.key(), field.value());
    logEvent(level, message, std::move(fields));
}

void AudioRecorder::logEvent(RemoteLog::Level level, const QString& message, Fields fields)
{
    // Rounded to whole seconds, so 12.6 is logged as 13. It replaces any recordingSeconds the
    // caller passed.
    fields.insert(QStringLiteral("recordingSeconds"), QString::number(duration_, 'f', 0));
    console(message + QStringLiteral(": ") + keyValueText(fields));
    // The console line is written at once and the remote one is queued. The closure owns its data
    // and holds no recorder, so the entry can still be sent after the recorder is destroyed. The
    // log is looked up when the closure runs; if there is none, the console line is the sole
    // record.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [level, message, fields = std::move(fields)] {
            if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
                log->logFields(level, message, QStringLiteral("Recording"), fields);
        },
        Qt::QueuedConnection);
}

} // namespace keldra
