/*
 * FakeAudioHardware answers device queries by scanning a plain list and makes fakes whose state
 * sits in a record shared between the fake and the hardware's lists. Destroying a fake marks its
 * record but does not remove it, so counters and flags stay readable. Engine and capturer records
 * hold a mutex while their callback runs, so removing or replacing the callback waits for a push
 * in progress; their other fields are plain and the test has to order access to them. Engines
 * refer back to the hardware's bind and start-failure settings, so the hardware must outlive them,
 * while formats and the capturer's start error are copied when the object is made.
 */
#pragma once

// Scriptable stand-ins for the sound server: devices and their properties, microphone engines,
// system-audio capturers, watchers and route monitors. Each made object keeps its state in a shared
// record the fake hardware lists, so a test can drive it (push tap buffers or system PCM, fire
// changes) and inspect it after the recorder has let go of the object.

#include "audio/AudioDevice.h"
#include "audio/AudioHardware.h"
#include "audio/AudioRecorderError.h"
#include "audio/SystemAudioCapturer.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace keldra::test {

// An aggregate filled by position in addMicrophone and addSpeakers, so reordering or inserting
// fields changes what those calls set. An empty optional makes the matching query return nullopt,
// just as an unknown ID does.
struct FakeDevice {
    AudioDeviceID id = 0;
    QString uid;
    std::optional<QString> name;
    std::optional<AudioTransport> transport;
    bool isHeadphones = false;
    bool isCapture = true; // offered as a microphone
    std::optional<StreamDescription> inputStream;
    std::optional<StreamDescription> outputStream;
    std::optional<double> nominalRate;
};

// What a made microphone engine did and what it holds.
struct FakeMicEngineState {
    // Stays empty until a bind succeeds; a refused bind leaves the earlier value.
    std::optional<AudioDeviceID> boundDevice;
    std::optional<InputFormat> inputFormat = InputFormat{48000, 2};
    std::optional<InputFormat> outputFormat = InputFormat{48000, 2};
    // Keeps the last installed format after the tap is removed, so hasTap, not this field, tells
    // whether a tap is present.
    std::optional<InputFormat> tapFormat;
    std::int64_t tapBufferFrames = 0;
    bool running = false;
    bool paused = false;
    bool destroyed = false;
    // Counts successful starts only; a start that throws does not reach the increment.
    int starts = 0;
    int tapRemovals = 0;
    std::function<void()> onConfigurationChange;

    // Runs the installed tap on the calling thread, as the engine's tap thread would. False
    // without a tap.
    bool push(const MicTapBuffer& buffer)
    {
        // Held for the whole tap call, which is what makes removeTap wait. The mutex is not
        // recursive, so a tap must not install, remove or query the tap of its own engine.
        const std::lock_guard guard(tapCall);
        if (!tap)
            return false;
        tap(buffer);
        return true;
    }
    // A buffer of interleaved float frames all at one value, in the tap's format.
    bool pushConstant(float value, std::int64_t frames, std::uint64_t hostTime = 0)
    {
        // The fallback format only matters before the first installTap, when push returns false
        // anyway.
        const InputFormat format = tapFormat.value_or(InputFormat{48000, 1});
        // One float per frame and channel: 480 stereo frames give 960 values. The vector dies when
        // this method returns, so a tap that needs the samples later has to copy them.
        std::vector<float> samples(std::size_t(frames * format.channelCount), value);
        return push({samples.data(), frames, format.channelCount, format.sampleRate, hostTime});
    }
    bool hasTap()
    {
        const std::lock_guard guard(tapCall);
        return bool(tap);
    }
    // Runs the handler on the calling thread without taking tapCall, so the handler may remove and
    // reinstall the tap without deadlocking.
    void fireConfigurationChange()
    {
        if (onConfigurationChange)
            onConfigurationChange();
    }

    // removeTap waits for a running tap call, as the real engine does.
    std::mutex tapCall;
    MicEngine::TapBlock tap;
};

// Writes what the recorder asks of it into the shared record. It produces no audio itself: buffers
// reach the tap only through the record's push.
class FakeMicEngine final : public MicEngine {
public:
    FakeMicEngine(std::shared_ptr<FakeMicEngineState> state, const std::set<AudioDeviceID>& unbindable,
        int& startFailures)
        : state_(std::move(state)), unbindable_(unbindable), startFailures_(startFailures) {}
    ~FakeMicEngine() override
    {
        // Comes first so that a push on another thread finishes before the engine is marked
        // destroyed, and later pushes find no tap. A tap still installed here adds to tapRemovals.
        removeTap();
        state_->running = false;
        state_->destroyed = true;
    }

    void setInputDevice(AudioDeviceID device) override
    {
        // The set is read at bind time through a reference, so a test can change it after the
        // engine was made.
        if (unbindable_.count(device))
            throw AudioRecorderError(-10851, QStringLiteral("The device cannot be bound"));
        state_->boundDevice = device;
    }
    std::optional<InputFormat> inputFormat() override { return state_->inputFormat; }
    std::optional<InputFormat> outputFormat() override { return state_->outputFormat; }
    void installTap(std::int64_t bufferFrames, InputFormat format, TapBlock block) override
    {
        // Installing over an existing tap replaces it without counting a removal, and waits for a
        // call to the old one to end.
        const std::lock_guard guard(state_->tapCall);
        state_->tapBufferFrames = bufferFrames;
        state_->tapFormat = format;
        state_->tap = std::move(block);
    }
    void removeTap() override
    {
        const std::lock_guard guard(state_->tapCall);
        // Only the removal of an installed tap counts, so a repeated call, including the
        // destructor's, leaves the number unchanged.
        if (state_->tap)
            ++state_->tapRemovals;
        state_->tap = nullptr;
    }
    void start() override
    {
        // The counter belongs to the hardware and is shared by its engines. With
        // engineStartFailures at 2, the first two starts throw, whichever engines make them, and
        // the third succeeds. A failed start leaves running and paused as they were.
        if (startFailures_ > 0) {
            --startFailures_;
            throw std::runtime_error("The engine could not start");
        }
        ++state_->starts;
        state_->running = true;
        state_->paused = false;
    }
    void pause() override
    {
        state_->running = false;
        // Stays set until the next successful start; stop does not clear it.
        state_->paused = true;
    }
    void stop() override { state_->running = false; }
    bool isRunning() const override { return state_->running; }
    void setOnConfigurationChange(std::function<void()> onChange) override
    {
        state_->onConfigurationChange = std::move(onChange);
    }

private:
    std::shared_ptr<FakeMicEngineState> state_;
    // This and startFailures_ are references into the FakeAudioHardware that made the engine, not
    // copies.
    const std::set<AudioDeviceID>& unbindable_;
    int& startFailures_;
};

struct FakeCapturerState {
    std::optional<QString> startError; // every start throws it while set
    int starts = 0;
    // Counts the invalidations that ended a running capture, not the calls.
    int invalidations = 0;
    bool running = false;
    bool destroyed = false;
    std::int64_t droppedBlocks = 0;
    SystemAudioCapturer::Window window;
    SystemAudioCapturer::Fields formats{{QStringLiteral("tapFormat"), QStringLiteral("16000Hz 1ch i16 interleaved")},
        {QStringLiteral("aggregateFormat"), QStringLiteral("48000Hz 2ch f32 interleaved")},
        {QStringLiteral("aggregateRate"), QStringLiteral("48000")}};
    bool rawClipSaves = false;
    QStringList savedClips;

    // Hands PCM to the recorder as the capturer's processing thread would; false unless running.
    bool push(const QByteArray& pcm, std::uint64_t hostTime)
    {
        // Held while the callback runs, so once invalidate returns no further PCM is delivered.
        // For the same reason the callback must not call start, invalidate or setOnPCMData on its
        // own capturer, as the mutex is not recursive.
        const std::lock_guard calling(call);
        if (!running || !onPCMData)
            return false;
        onPCMData(pcm, hostTime);
        return true;
    }

    std::mutex call;
    SystemAudioCapturer::PCMCallback onPCMData;
};

class FakeSystemAudioCapturer final : public SystemAudioCapturer {
public:
    explicit FakeSystemAudioCapturer(std::shared_ptr<FakeCapturerState> state) : state_(std::move(state)) {}
    ~FakeSystemAudioCapturer() override
    {
        // Waits for a running push and stops delivery before the record is marked destroyed.
        invalidate();
        state_->destroyed = true;
    }

    void setOnPCMData(PCMCallback callback) override
    {
        const std::lock_guard calling(state_->call);
        state_->onPCMData = std::move(callback);
    }
    void start() override
    {
        // Counted before the error check, so failed attempts are included, unlike the starts of
        // FakeMicEngineState.
        ++state_->starts;
        // Read at each start, so clearing the record's startError lets a retry on the same
        // capturer succeed.
        if (state_->startError)
            throw SystemAudioError(state_->startError->toStdString());
        const std::lock_guard calling(state_->call);
        state_->running = true;
    }
    void invalidate() override
    {
        const std::lock_guard calling(state_->call);
        // Start, invalidate and then destruction give one invalidation, because the destructor's
        // call finds running already false.
        if (state_->running)
            ++state_->invalidations;
        state_->running = false;
    }
    std::int64_t droppedIOBlockCount() const override { return state_->droppedBlocks; }
    // Hands over the window and leaves a default one, so a second call returns nothing new unless
    // the test fills it again.
    Window takeWindow() override { return std::exchange(state_->window, Window{}); }
    Fields formatDiagnostics() override { return state_->formats; }
    bool saveRawTapClip(const QString& path) override
    {
        if (!state_->rawClipSaves)
            return false;
        // Only the path is noted; no file is written.
        state_->savedClips.append(path);
        return true;
    }

private:
    std::shared_ptr<FakeCapturerState> state_;
};

// A watcher's callback, live until the recorder releases the watcher.
struct FakeWatcherState {
    std::optional<AudioDeviceID> device; // the watched input; none for an output-route watcher
    std::function<void()> onChange;
    bool released = false;

    // Calls onChange on the calling thread without a lock, so a test has to keep firing and
    // releasing the watcher in order. After release it does nothing, even though the callback is
    // still stored.
    void fire()
    {
        if (!released && onChange)
            onChange();
    }
};

// Destruction is the only way the watch ends: it sets released, which the record's fire checks.
class FakeWatcher final : public AudioChangeWatcher {
public:
    explicit FakeWatcher(std::shared_ptr<FakeWatcherState> state) : state_(std::move(state)) {}
    ~FakeWatcher() override { state_->released = true; }

private:
    std::shared_ptr<FakeWatcherState> state_;
};

struct FakeRouteMonitorState {
    std::function<void(QStringList)> onChange;
    bool running = false;
    int starts = 0;
    int stops = 0;
    bool destroyed = false;

    // Hands over reasons as the monitor's own thread would; nothing unless running.
    void fire(const QStringList& reasons)
    {
        // Reasons fired before start or after stop are dropped, not queued for later.
        if (running && onChange)
            onChange(reasons);
    }
};

class FakeRouteMonitor final : public AudioRouteMonitor {
public:
    explicit FakeRouteMonitor(std::shared_ptr<FakeRouteMonitorState> state) : state_(std::move(state)) {}
    // Does not count as a stop. A monitor dropped while running leaves running true and stops
    // unchanged, so a test can tell an explicit stop from a mere release.
    ~FakeRouteMonitor() override { state_->destroyed = true; }
    void start() override
    {
        ++state_->starts;
        state_->running = true;
    }
    void stop() override
    {
        // Repeated stops count once per running period.
        if (state_->running)
            ++state_->stops;
        state_->running = false;
    }

private:
    std::shared_ptr<FakeRouteMonitorState> state_;
};

// The scripted fields are read when a query or make call happens, so a test may change them
// between calls. The record lists only grow, which keeps indexes into them stable.
class FakeAudioHardware final : public AudioHardware {
public:
    // Scripted devices and server state.
    std::vector<FakeDevice> devices;
    std::optional<AudioDeviceID> defaultInput;
    std::optional<AudioDeviceID> defaultOutput;
    AudioProcesses processList;
    bool systemAudio = true;
    // Devices an engine cannot be bound to, and how many engine starts are still to fail.
    std::set<AudioDeviceID> unbindable;
    int engineStartFailures = 0;
    // Formats every new engine reports; a test may change an engine's state after it was made.
    std::optional<InputFormat> engineInputFormat = InputFormat{48000, 2};
    std::optional<InputFormat> engineOutputFormat = InputFormat{48000, 2};
    // The next capturers' start error.
    std::optional<QString> capturerStartError;

    // Everything made, in order.
    std::vector<std::shared_ptr<FakeMicEngineState>> engines;
    std::vector<std::shared_ptr<FakeCapturerState>> capturers;
    std::vector<std::shared_ptr<FakeWatcherState>> inputWatchers;
    std::vector<std::shared_ptr<FakeWatcherState>> outputWatchers;
    std::vector<std::shared_ptr<FakeRouteMonitorState>> routeMonitors;

    // A microphone with a 48 kHz stereo float input.
    FakeDevice& addMicrophone(AudioDeviceID id, const QString& uid, const QString& name,
        AudioTransport transport = AudioTransport::usb)
    {
        // The two flags are isHeadphones and isCapture. The output stream stays empty, so an
        // output-scope format query gives nullopt.
        devices.push_back({id, uid, name, transport, false, true, StreamDescription{48000, 2, 32, true, false},
            std::nullopt, 48000});
        // Refers into the vector, so adding another device may invalidate it; finish adjusting
        // this one first.
        return devices.back();
    }
    FakeDevice& addSpeakers(AudioDeviceID id, const QString& uid, const QString& name,
        AudioTransport transport = AudioTransport::builtIn)
    {
        // isCapture is false, so captureDevices skips this entry while allDeviceIDs still lists
        // it.
        devices.push_back({id, uid, name, transport, false, false, std::nullopt,
            StreamDescription{48000, 2, 32, true, false}, 48000});
        return devices.back();
    }

    // The desk the recorder tests sit at: a built-in microphone as the default input (and, when
    // asked, a USB one after it) and speakers as the default output.
    static constexpr AudioDeviceID deskMic = 1;
    static constexpr AudioDeviceID usbMic = 2;
    static constexpr AudioDeviceID speakers = 9;
    // With the USB microphone the device order is 1, 2, 9 and the default input is still 1.
    // Calling it twice duplicates IDs, and lookups then find the first entry.
    void addDesk(bool withUSBMic = false)
    {
        addMicrophone(deskMic, QStringLiteral("desk-mic"), QStringLiteral("Desk Mic"), AudioTransport::builtIn);
        if (withUSBMic)
            addMicrophone(usbMic, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
        addSpeakers(speakers, QStringLiteral("speakers"), QStringLiteral("Speakers"));
        defaultInput = deskMic;
        defaultOutput = speakers;
    }

    // 16-bit PCM holding one sample value throughout.
    static QByteArray constantPCM(qsizetype samples, std::int16_t value)
    {
        // Two bytes per sample, in host byte order: 160 samples give 320 bytes. The buffer can
        // start uninitialized because the loop writes every sample.
        QByteArray bytes(samples * 2, Qt::Uninitialized);
        auto* out = reinterpret_cast<std::int16_t*>(bytes.data());
        for (qsizetype i = 0; i < samples; ++i)
            out[i] = value;
        return bytes;
    }
    std::shared_ptr<FakeMicEngineState> lastEngine() const { return engines.empty() ? nullptr : engines.back(); }
    std::shared_ptr<FakeCapturerState> lastCapturer() const { return capturers.empty() ? nullptr : capturers.back(); }

    std::vector<AudioDevice> captureDevices() override
    {
        std::vector<AudioDevice> found;
        for (const FakeDevice& device : devices) {
            // A device without a name is still offered, with an empty name, whereas deviceName
            // reports nullopt for it.
            if (device.isCapture)
                found.push_back({device.uid, device.name.value_or(QString()), AudioDevice::portTypeName, device.uid});
        }
        return found;
    }
    std::optional<AudioDeviceID> defaultInputDevice() override { return defaultInput; }
    std::optional<AudioDeviceID> defaultOutputDevice() override { return defaultOutput; }
    std::vector<AudioDeviceID> allDeviceIDs() override
    {
        std::vector<AudioDeviceID> ids;
        for (const FakeDevice& device : devices)
            ids.push_back(device.id);
        return ids;
    }
    std::optional<QString> deviceUID(AudioDeviceID id) override
    {
        const FakeDevice* device = find(id);
        return device ? std::optional(device->uid) : std::nullopt;
    }
    std::optional<QString> deviceName(AudioDeviceID id) override
    {
        const FakeDevice* device = find(id);
        return device ? device->name : std::nullopt;
    }
    std::optional<AudioTransport> transportType(AudioDeviceID id) override
    {
        const FakeDevice* device = find(id);
        return device ? device->transport : std::nullopt;
    }
    bool isHeadphones(AudioDeviceID id) override
    {
        const FakeDevice* device = find(id);
        return device && device->isHeadphones;
    }
    std::optional<StreamDescription> streamFormat(AudioDeviceID id, AudioScope scope) override
    {
        const FakeDevice* device = find(id);
        if (!device)
            return std::nullopt;
        // A known device lacking a stream in this direction gives nullopt, the same answer as an
        // unknown ID.
        return scope == AudioScope::input ? device->inputStream : device->outputStream;
    }
    std::optional<double> nominalSampleRate(AudioDeviceID id) override
    {
        const FakeDevice* device = find(id);
        return device ? device->nominalRate : std::nullopt;
    }
    AudioProcesses processes() override { return processList; }
    bool systemAudioAvailable() override { return systemAudio; }

    std::unique_ptr<MicEngine> makeMicEngine() override
    {
        auto state = std::make_shared<FakeMicEngineState>();
        // Copied here, so changing the hardware's formats affects later engines; to alter this
        // one, change its record.
        state->inputFormat = engineInputFormat;
        state->outputFormat = engineOutputFormat;
        engines.push_back(state);
        return std::make_unique<FakeMicEngine>(state, unbindable, engineStartFailures);
    }
    std::unique_ptr<SystemAudioCapturer> makeSystemAudioCapturer() override
    {
        auto state = std::make_shared<FakeCapturerState>();
        // Also a copy: clearing capturerStartError later does not help a capturer already made.
        state->startError = capturerStartError;
        capturers.push_back(state);
        return std::make_unique<FakeSystemAudioCapturer>(state);
    }
    std::unique_ptr<AudioChangeWatcher> watchInputFormat(AudioDeviceID device, std::function<void()> onChange) override
    {
        auto state = std::make_shared<FakeWatcherState>(FakeWatcherState{device, std::move(onChange)});
        inputWatchers.push_back(state);
        return std::make_unique<FakeWatcher>(state);
    }
    std::unique_ptr<AudioChangeWatcher> watchOutputRoute(std::function<void()> onChange) override
    {
        auto state = std::make_shared<FakeWatcherState>(FakeWatcherState{std::nullopt, std::move(onChange)});
        outputWatchers.push_back(state);
        return std::make_unique<FakeWatcher>(state);
    }
    std::unique_ptr<AudioRouteMonitor> makeRouteMonitor(std::function<void(QStringList)> onChange) override
    {
        // The monitor begins stopped, so the record's fire does nothing until the recorder calls
        // start.
        auto state = std::make_shared<FakeRouteMonitorState>();
        state->onChange = std::move(onChange);
        routeMonitors.push_back(state);
        return std::make_unique<FakeRouteMonitor>(state);
    }

private:
    const FakeDevice* find(AudioDeviceID id) const
    {
        // Returns the first entry with the ID. The pointer is valid only until the device list
        // changes.
        for (const FakeDevice& device : devices) {
            if (device.id == id)
                return &device;
        }
        return nullptr;
    }
};

} // namespace keldra::test
