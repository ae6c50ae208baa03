#pragma once

#include "audio/AudioHardware.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace keldra {

class PulseServer;

// The sound server is PulseAudio (or PipeWire's PulseAudio service), reached over one connection
// made at the first read and made again when the server went away. Without a server every read
// gives its fallback and the watchers stay silent.
//
// Device numbers: PulseAudio indexes sources and sinks separately, so a device number carries its
// kind in the top bits: a source is 0x4000'0000 | index, a sink 0x8000'0000 | index. No device is
// ever 0. The numbers change when a device comes back; names (the UIDs) do not.
class PulseAudioHardware : public AudioHardware {
public:
    PulseAudioHardware();
    ~PulseAudioHardware() override;

    std::vector<AudioDevice> captureDevices() override;
    std::optional<AudioDeviceID> defaultInputDevice() override;
    std::optional<AudioDeviceID> defaultOutputDevice() override;
    // Sources, then sinks, each in index order.
    std::vector<AudioDeviceID> allDeviceIDs() override;
    std::optional<QString> deviceUID(AudioDeviceID device) override;
    std::optional<QString> deviceName(AudioDeviceID device) override;
    // From "device.bus" ("usb", "bluetooth", "pci" and "platform" as built-in); null sinks, filters
    // and monitors are virtual.
    std::optional<AudioTransport> transportType(AudioDeviceID device) override;
    bool isHeadphones(AudioDeviceID device) override;
    // A source's format in the input scope, a sink's in the output scope; none otherwise.
    std::optional<StreamDescription> streamFormat(AudioDeviceID device, AudioScope scope) override;
    std::optional<double> nominalSampleRate(AudioDeviceID device) override;
    // Playback streams are playing, record streams capturing; each by its process's binary.
    AudioProcesses processes() override;
    bool systemAudioAvailable() override;

    std::unique_ptr<MicEngine> makeMicEngine() override;
    std::unique_ptr<SystemAudioCapturer> makeSystemAudioCapturer() override;
    // Follows the device by its name, so a device that comes back at another rate is reported.
    std::unique_ptr<AudioChangeWatcher> watchInputFormat(AudioDeviceID device, std::function<void()> onChange) override;
    std::unique_ptr<AudioChangeWatcher> watchOutputRoute(std::function<void()> onChange) override;
    std::unique_ptr<AudioRouteMonitor> makeRouteMonitor(std::function<void(QStringList)> onChange) override;

    static AudioDeviceID sourceID(std::uint32_t index);
    static AudioDeviceID sinkID(std::uint32_t index);

private:
    // The connection, made when there is none or the last one failed; null without a server.
    std::shared_ptr<PulseServer> server();
    struct Device;
    std::optional<Device> device(AudioDeviceID id);
    // The name of a source; none for a sink or a device that is gone.
    std::optional<QString> sourceName(AudioDeviceID id);

    std::mutex mutex_;
    std::shared_ptr<PulseServer> server_;
};

} // namespace keldra
