/*
 * Answers questions about audio devices by asking the sound server afresh each time, keeping
 * nothing between calls but the connection. A device number is split into a kind and an index,
 * looked up as a source or a sink, and the record found is put into the caller's terms. The
 * connection is shared by the reads and replaced once it is no longer ready. Watchers hold a
 * reference to it and compare each new reading with the last, so unrelated server events go
 * unreported.
 */
#include "PulseAudioHardware.h"

#include "audio/AudioDevice.h"
#include "audio/PulseRouteMonitor.h"
#include "audio/PulseWatcher.h"
#include "core/Console.h"
#include "platform/PulseLibrary.h"
#include "platform/PulseServer.h"

namespace keldra {

namespace {

constexpr AudioDeviceID sourceTag = 0x4000'0000;
constexpr AudioDeviceID sinkTag = 0x8000'0000;
// The low 30 bits hold the server's index and the top two the kind, so source 5 is 0x40000005 and
// sink 5 is 0x80000005.
constexpr AudioDeviceID indexMask = 0x3FFF'FFFF;

const QString clientName = QStringLiteral("Keldra");

AudioTransport transportOf(const PulseDeviceInfo& device)
{
    static const QStringList virtualClasses{QStringLiteral("abstract"), QStringLiteral("filter"),
                                            QStringLiteral("monitor")};
    // Tested before the bus, so the monitor of a USB sink counts as virtual even when it reports
    // the bus "usb".
    if (device.isMonitor || virtualClasses.contains(device.deviceClass))
        return AudioTransport::virtual_;
    if (device.bus == QLatin1String("usb"))
        return AudioTransport::usb;
    if (device.bus == QLatin1String("bluetooth"))
        return AudioTransport::bluetooth;
    if (device.bus == QLatin1String("pci") || device.bus == QLatin1String("platform"))
        return AudioTransport::builtIn;
    return AudioTransport::other;
}

StreamDescription describe(const PulseSampleSpec& spec)
{
    const bool isFloat = spec.format == PA_SAMPLE_FLOAT32LE || spec.format == PA_SAMPLE_FLOAT32BE;
    return {double(spec.rate), spec.channels, std::uint32_t(pulse::api().pa_sample_size_of_format(spec.format) * 8), isFloat, false};
}

} // namespace

// A source or sink behind a device number.
struct PulseAudioHardware::Device {
    bool isSink = false;
    PulseDeviceInfo info;
};

PulseAudioHardware::PulseAudioHardware() = default;
PulseAudioHardware::~PulseAudioHardware() = default;

AudioDeviceID PulseAudioHardware::sourceID(std::uint32_t index)
{
    return sourceTag | (index & indexMask);
}

AudioDeviceID PulseAudioHardware::sinkID(std::uint32_t index)
{
    return sinkTag | (index & indexMask);
}

std::shared_ptr<PulseServer> PulseAudioHardware::server()
{
    // The lock covers both the test and the replacement, so two threads that find a dead
    // connection do not each replace it. A failed connect leaves null, which the next call tries
    // again. Callers get their own reference, so a later replacement does not destroy the
    // connection under a read in progress.
    std::lock_guard lock(mutex_);
    if (!server_ || !server_->isReady())
        server_ = PulseServer::connect(clientName);
    return server_;
}

std::optional<PulseAudioHardware::Device> PulseAudioHardware::device(AudioDeviceID id)
{
    const auto server = this->server();
    if (!server)
        return std::nullopt;
    const std::uint32_t index = id & indexMask;
    std::optional<PulseDeviceInfo> info;
    // A number with neither tag or with both, 0 included, matches no branch and ends as no device.
    if ((id & ~indexMask) == sourceTag)
        info = server->source(index);
    else if ((id & ~indexMask) == sinkTag)
        info = server->sink(index);
    if (!info)
        return std::nullopt;
    return Device{(id & sinkTag) != 0, std::move(*info)};
}

std::optional<QString> PulseAudioHardware::sourceName(AudioDeviceID id)
{
    const auto found = device(id);
    if (!found || found->isSink)
        return std::nullopt;
    return found->info.name;
}

std::vector<AudioDevice> PulseAudioHardware::captureDevices()
{
    const auto server = this->server();
    if (!server)
        return {};
    std::vector<AudioDevice> devices;
    for (const auto& source : server->sources()) {
        // A monitor records what a sink plays, so it is not offered as a microphone.
        if (!source.isMonitor)
            devices.push_back({source.name, source.description, AudioDevice::portTypeName, source.name});
    }
    return devices;
}

std::optional<AudioDeviceID> PulseAudioHardware::defaultInputDevice()
{
    const auto server = this->server();
    const auto info = server ? server->serverInfo() : std::nullopt;
    // An empty name means there is no default, and a name whose source cannot be read also ends as
    // none.
    const auto source = info && !info->defaultSource.isEmpty() ? server->sourceByName(info->defaultSource) : std::nullopt;
    return source ? std::optional(sourceID(source->index)) : std::nullopt;
}

std::optional<AudioDeviceID> PulseAudioHardware::defaultOutputDevice()
{
    const auto server = this->server();
    const auto info = server ? server->serverInfo() : std::nullopt;
    const auto sink = info && !info->defaultSink.isEmpty() ? server->sinkByName(info->defaultSink) : std::nullopt;
    return sink ? std::optional(sinkID(sink->index)) : std::nullopt;
}

std::vector<AudioDeviceID> PulseAudioHardware::allDeviceIDs()
{
    const auto server = this->server();
    if (!server)
        return {};
    std::vector<AudioDeviceID> ids;
    for (const auto& source : server->sources())
        ids.push_back(sourceID(source.index));
    for (const auto& sink : server->sinks())
        ids.push_back(sinkID(sink.index));
    return ids;
}

std::optional<QString> PulseAudioHardware::deviceUID(AudioDeviceID id)
{
    const auto found = device(id);
    return found ? std::optional(found->info.name) : std::nullopt;
}

std::optional<QString> PulseAudioHardware::deviceName(AudioDeviceID id)
{
    const auto found = device(id);
    return found ? std::optional(found->info.description) : std::nullopt;
}

std::optional<AudioTransport> PulseAudioHardware::transportType(AudioDeviceID id)
{
    const auto found = device(id);
    if (!found)
        return std::nullopt;
    const AudioTransport transport = transportOf(found->info);
    // A missing bus leaves the transport unknown, which is none; a bus that is named but not
    // listed above still gives other.
    if (transport == AudioTransport::other && found->info.bus.isEmpty())
        return std::nullopt;
    return transport;
}

bool PulseAudioHardware::isHeadphones(AudioDeviceID id)
{
    const auto found = device(id);
    return found && found->isSink && found->info.headphonesPort;
}

std::optional<StreamDescription> PulseAudioHardware::streamFormat(AudioDeviceID id, AudioScope scope)
{
    const auto found = device(id);
    // Asking a sink for its input format gives none. An invalid sample format is turned away
    // before describe() asks for its size.
    if (!found || found->isSink != (scope == AudioScope::output) || !pulse::api().pa_sample_format_valid(found->info.spec.format))
        return std::nullopt;
    return describe(found->info.spec);
}

std::optional<double> PulseAudioHardware::nominalSampleRate(AudioDeviceID id)
{
    const auto found = device(id);
    return found ? std::optional(double(found->info.spec.rate)) : std::nullopt;
}

AudioProcesses PulseAudioHardware::processes()
{
    const auto server = this->server();
    if (!server)
        return {};
    const auto labels = [](QStringList binaries) {
        for (QString& binary : binaries) {
            // A stream without a known binary stays in the list under a placeholder, so it still
            // counts as a stream.
            if (binary.isEmpty())
                binary = QStringLiteral("pid?");
        }
        return binaries;
    };
    return {labels(server->playbackBinaries()), labels(server->recordBinaries())};
}

// Nothing asks the user: the session's programs may record any output the server has. The status
// logged is the authorized one when there is an output to record, else the restricted one.
bool PulseAudioHardware::systemAudioAvailable()
{
    const auto server = this->server();
    const auto info = server ? server->serverInfo() : std::nullopt;
    const bool available = info && !info->defaultSink.isEmpty();
    printLine(lcAudio, QtInfoMsg,
              QStringLiteral("[SystemAudioCapturer] Audio permission status: %1").arg(available ? 3 : 1));
    return available;
}

std::unique_ptr<AudioChangeWatcher> PulseAudioHardware::watchInputFormat(AudioDeviceID device, std::function<void()> onChange)
{
    auto server = this->server();
    const auto found = this->device(device);
    // With nothing to follow, the caller still gets a watcher object, one without a server or
    // callbacks, and need not test for null.
    if (!server || !found || found->isSink)
        return std::make_unique<PulseWatcher>(nullptr, PA_SUBSCRIPTION_MASK_NULL, nullptr, nullptr);
    const auto formatOf = [](const PulseDeviceInfo& source) { return InputFormat{double(source.spec.rate), source.spec.channels}; };
    // The last format lives inside the closure and starts as the present one, so an event without
    // a format change reports nothing. A source going from 48000 to 44100 Hz reports once, then
    // stays quiet until the format differs again.
    auto changed = [server, name = found->info.name, last = formatOf(found->info), formatOf]() mutable {
        const auto source = server->sourceByName(name);
        // A device that is gone keeps its last format here, so its return is compared with the
        // format it had before it left.
        if (!source || formatOf(*source) == last)
            return false;
        last = formatOf(*source);
        return true;
    };
    return std::make_unique<PulseWatcher>(server, PA_SUBSCRIPTION_MASK_SOURCE, std::move(changed), std::move(onChange));
}

std::unique_ptr<AudioChangeWatcher> PulseAudioHardware::watchOutputRoute(std::function<void()> onChange)
{
    auto server = this->server();
    // The default sink by name, and its spec; none when there is no default sink.
    const auto read = [server]() -> std::pair<QString, std::optional<PulseSampleSpec>> {
        const auto info = server->serverInfo();
        if (!info || info->defaultSink.isEmpty())
            return {};
        const auto sink = server->sinkByName(info->defaultSink);
        return {info->defaultSink, sink ? std::optional(sink->spec) : std::nullopt};
    };
    if (!server)
        return std::make_unique<PulseWatcher>(nullptr, PA_SUBSCRIPTION_MASK_NULL, nullptr, nullptr);
    auto changed = [read, last = read()]() mutable {
        const auto now = read();
        // A new name counts at once, even if the new sink's spec cannot be read yet. Losing the
        // default sink counts too, as the name becomes empty.
        if (now.first != last.first) {
            last = now;
            return true;
        }
        // A sink unreadable for a moment (it is being replaced) changes nothing by itself.
        if (!now.second || now.second == last.second)
            return false;
        // A spec read for the first time only becomes the baseline. If the default moves to a sink
        // that is unreadable at first, the new name is reported once, and its 44100 Hz arriving
        // later is stored without a second report.
        const bool wasKnown = last.second.has_value();
        last.second = now.second;
        return wasKnown;
    };
    // Server events announce a new default, sink events a change to the sink itself. Joining the
    // two flags yields an integer, hence the cast.
    const auto kinds = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK);
    return std::make_unique<PulseWatcher>(server, kinds, std::move(changed), std::move(onChange));
}

std::unique_ptr<AudioRouteMonitor> PulseAudioHardware::makeRouteMonitor(std::function<void(QStringList)> onChange)
{
    return std::make_unique<PulseRouteMonitor>(server(), std::move(onChange));
}

} // namespace keldra
