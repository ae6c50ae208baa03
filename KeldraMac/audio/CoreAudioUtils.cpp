/*
 * Turns the sound server's device and process reads into short texts for logs and into route
 * descriptions. audioEnvironment() builds the widest picture: it looks up both default devices,
 * has describeDevice() write one line for each, and adds the process lists. routeInfo() gives the
 * short form, a name and a transport. No state is kept between calls, so the texts reflect the
 * hardware at the moment of reading.
 */
#include "audio/CoreAudioUtils.h"

#include <algorithm>
#include <cstdint>

namespace keldra {

// Device number 0 is turned into none here, so callers have one case to test.
std::optional<AudioDeviceID> CoreAudioUtils::defaultInput(AudioHardware& hardware)
{
    const std::optional<AudioDeviceID> device = hardware.defaultInputDevice();
    return device && *device != 0 ? device : std::nullopt;
}

std::optional<AudioDeviceID> CoreAudioUtils::defaultOutput(AudioHardware& hardware)
{
    const std::optional<AudioDeviceID> device = hardware.defaultOutputDevice();
    return device && *device != 0 ? device : std::nullopt;
}

std::optional<AudioDeviceID> CoreAudioUtils::deviceID(AudioHardware& hardware, const QString& uid)
{
    for (const AudioDeviceID device : hardware.allDeviceIDs()) {
        if (hardware.deviceUID(device) == uid)
            return device;
    }
    return std::nullopt;
}

// The headphones flag outranks the transport: Bluetooth headphones give "headphones", not
// "bluetooth".
QString CoreAudioUtils::transportName(std::optional<AudioTransport> transport, bool isHeadphones)
{
    if (isHeadphones)
        return QStringLiteral("headphones");
    if (!transport)
        return QStringLiteral("unknown");
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when a transport is added.
    switch (*transport) {
    case AudioTransport::builtIn:
        return QStringLiteral("built-in");
    case AudioTransport::airPlay:
        return QStringLiteral("airplay");
    case AudioTransport::bluetooth:
    case AudioTransport::bluetoothLE:
        return QStringLiteral("bluetooth");
    case AudioTransport::displayPort:
    case AudioTransport::hdmi:
        return QStringLiteral("display");
    case AudioTransport::usb:
        return QStringLiteral("usb");
    case AudioTransport::virtual_:
    case AudioTransport::aggregate:
        return QStringLiteral("virtual");
    case AudioTransport::other:
        break;
    }
    return QStringLiteral("unknown");
}

SourceDevice CoreAudioUtils::routeInfo(
    AudioHardware& hardware, std::optional<AudioDeviceID> device, bool isOutput, const QString& fallbackName)
{
    if (!device)
        return {fallbackName, QStringLiteral("unknown")};
    // An input is never asked about headphones, so it is described by its transport.
    const bool headphones = isOutput && hardware.isHeadphones(*device);
    return {hardware.deviceName(*device).value_or(fallbackName),
        transportName(hardware.transportType(*device), headphones)};
}

// The rate is cut to whole hertz: 44100.0, one channel, 16-bit integer, non-interleaved gives
// "44100Hz 1ch i16 planar".
QString CoreAudioUtils::describe(const StreamDescription& format)
{
    return QString::number(static_cast<std::int64_t>(format.sampleRate)) + QStringLiteral("Hz ")
        + QString::number(format.channelsPerFrame) + QStringLiteral("ch ") + (format.isFloat ? u'f' : u'i')
        + QString::number(format.bitsPerChannel)
        + (format.isNonInterleaved ? QStringLiteral(" planar") : QStringLiteral(" interleaved"));
}

void CoreAudioUtils::describeDevice(AudioHardware& hardware, std::optional<AudioDeviceID> device, AudioScope scope,
    const QString& key, Fields& into)
{
    if (!device) {
        into.insert(key, QStringLiteral("none"));
        // The key is written even without a device, so a reader can tell "none" from a record that
        // was never made.
        return;
    }
    // An unreadable rate and one of 0 or below both show as "?".
    const std::optional<double> nominal = hardware.nominalSampleRate(*device);
    const QString rate = nominal && *nominal > 0
        ? QString::number(static_cast<std::int64_t>(*nominal)) + QStringLiteral("Hz")
        : QStringLiteral("?");
    const std::optional<StreamDescription> stream = hardware.streamFormat(*device, scope);
    // Passes false for headphones, so this line shows the transport itself where routeInfo() may
    // say "headphones". The single arg() call fills all the places in one pass, so a device name
    // containing "%2" is left as it is.
    into.insert(key,
        QStringLiteral("%1 [%2, id %3, nominal %4, stream %5]")
            .arg(hardware.deviceName(*device).value_or(QStringLiteral("?")),
                transportName(hardware.transportType(*device), false), QString::number(*device), rate,
                stream ? describe(*stream) : QStringLiteral("none")));
}

namespace {

// Sorts its own copy, so the same processes give the same text whatever order the server lists
// them in.
QString sortedList(QStringList labels)
{
    std::sort(labels.begin(), labels.end());
    return labels.join(u',');
}

} // namespace

CoreAudioUtils::Fields CoreAudioUtils::audioEnvironment(AudioHardware& hardware)
{
    Fields fields;
    describeDevice(hardware, defaultOutput(hardware), AudioScope::output,
        QStringLiteral("outputDevice"), fields);
    describeDevice(hardware, defaultInput(hardware), AudioScope::input,
        QStringLiteral("inputDevice"), fields);
    // Both lists come from one read, so they describe the same moment.
    const AudioProcesses processes = hardware.processes();
    fields.insert(QStringLiteral("processesPlaying"), sortedList(processes.playing));
    fields.insert(QStringLiteral("processesCapturing"), sortedList(processes.capturing));
    return fields;
}

} // namespace keldra
