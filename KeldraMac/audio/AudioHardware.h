#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class MicEngine;
class SystemAudioCapturer;
class AudioRouteMonitor;
struct AudioDevice;

// A device of the sound server: a source (microphone, or a sink's monitor) or a sink. Numbers
// are made from the server's indexes and are never 0 (PulseAudioHardware.h tells how); they
// change when a device comes back, names (the UIDs) do not.
using AudioDeviceID = std::uint32_t;

enum class AudioScope { input, output };

// Rate and channels of a device's input, as the microphone was bound in.
struct InputFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;
    bool operator==(const InputFormat&) const = default;
};

// A stream's sample format, as diagnostics describe it.
struct StreamDescription {
    double sampleRate = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    bool isFloat = false;
    bool isNonInterleaved = false;
    bool operator==(const StreamDescription&) const = default;
};

// How a device is attached.
enum class AudioTransport { builtIn, airPlay, bluetooth, bluetoothLE, displayPort, hdmi, usb, virtual_, aggregate, other };

// The processes with an audio stream, each by its application id ("pid?" without one).
struct AudioProcesses {
    QStringList playing;
    QStringList capturing;
};

// A listener that ends when released.
class AudioChangeWatcher {
public:
    virtual ~AudioChangeWatcher() = default;
};

// The sound server as the recorder sees it: device lists and properties, and the factories of
// everything that captures or watches. Reads never fail: an unreadable value is none or empty.
// Called on the main thread unless a method says otherwise.
class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    // The microphones the user can choose from, in the server's order (monitors of sinks left out).
    virtual std::vector<AudioDevice> captureDevices() = 0;
    virtual std::optional<AudioDeviceID> defaultInputDevice() = 0;
    virtual std::optional<AudioDeviceID> defaultOutputDevice() = 0;
    // Every source and sink.
    virtual std::vector<AudioDeviceID> allDeviceIDs() = 0;
    virtual std::optional<QString> deviceUID(AudioDeviceID device) = 0;
    virtual std::optional<QString> deviceName(AudioDeviceID device) = 0;
    virtual std::optional<AudioTransport> transportType(AudioDeviceID device) = 0;
    // The output's active port is headphones (or a headset).
    virtual bool isHeadphones(AudioDeviceID device) = 0;
    virtual std::optional<StreamDescription> streamFormat(AudioDeviceID device, AudioScope scope) = 0;
    virtual std::optional<double> nominalSampleRate(AudioDeviceID device) = 0;
    virtual AudioProcesses processes() = 0;
    // Whether capturing what the computer plays is possible at all.
    virtual bool systemAudioAvailable() = 0;

    virtual std::unique_ptr<MicEngine> makeMicEngine() = 0;
    virtual std::unique_ptr<SystemAudioCapturer> makeSystemAudioCapturer() = 0;
    // Calls onChange on the main thread when the device's rate or input channel layout changes.
    virtual std::unique_ptr<AudioChangeWatcher> watchInputFormat(AudioDeviceID device, std::function<void()> onChange) = 0;
    // Calls onChange on the main thread when the default output, or its rate or layout, changes.
    virtual std::unique_ptr<AudioChangeWatcher> watchOutputRoute(std::function<void()> onChange) = 0;
    virtual std::unique_ptr<AudioRouteMonitor> makeRouteMonitor(std::function<void(QStringList)> onChange) = 0;

    // The program's connection to the session's sound server.
    static AudioHardware& system();
};

// A capture buffer handed to a microphone tap: interleaved 32-bit float frames. hostTime is
// steady_clock ticks of the buffer's first frame; 0 when unknown.
struct MicTapBuffer {
    const float* samples = nullptr;
    std::int64_t frameLength = 0;
    std::uint32_t channelCount = 0;
    double sampleRate = 0;
    std::uint64_t hostTime = 0;
};

// The microphone's capture engine, bound to one input device. Its tap runs on the engine's own
// tap thread, never on the capture callback.
class MicEngine {
public:
    using TapBlock = std::function<void(const MicTapBuffer&)>;

    virtual ~MicEngine() = default;
    // Throws AudioRecorderError (or the platform's error) when the device cannot be bound.
    virtual void setInputDevice(AudioDeviceID device) = 0;
    // The bound (else the default) input's format; none when it has no valid one.
    virtual std::optional<InputFormat> inputFormat() = 0;
    virtual std::optional<InputFormat> outputFormat() = 0;
    virtual void installTap(std::int64_t bufferFrames, InputFormat format, TapBlock block) = 0;
    // Returns once no tap call runs or will run.
    virtual void removeTap() = 0;
    // Throws when the capture cannot start.
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Called on the main thread when the capture stopped or moved because the server changed.
    virtual void setOnConfigurationChange(std::function<void()> onChange) = 0;
};

// Collects reasons of route changes ("defaultOutputDevice", "devices", "outputSampleRate", ...)
// and hands them over at most every half second, on its own thread.
class AudioRouteMonitor {
public:
    virtual ~AudioRouteMonitor() = default;
    // Both wait until done.
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace keldra
