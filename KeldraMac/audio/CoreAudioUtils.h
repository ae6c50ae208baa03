#pragma once

#include "audio/AudioHardware.h"
#include "api/models/SourceSessionAnchor.h"

#include <QMap>
#include <QString>

#include <optional>

namespace keldra {

// Device lookups and descriptions for diagnostics, over the sound server's reads. Stateless;
// every read that fails gives a fallback.
class CoreAudioUtils {
public:
    using Fields = QMap<QString, QString>;

    // The system's default devices; none for none, a failed read or the server's number 0.
    static std::optional<AudioDeviceID> defaultInput(AudioHardware& hardware);
    static std::optional<AudioDeviceID> defaultOutput(AudioHardware& hardware);
    // The first device (sources, then sinks) whose UID equals the text.
    static std::optional<AudioDeviceID> deviceID(AudioHardware& hardware, const QString& uid);
    // "headphones" when the flag is set; else "built-in", "airplay", "bluetooth", "display", "usb",
    // "virtual" or "unknown".
    static QString transportName(std::optional<AudioTransport> transport, bool isHeadphones);
    // Name (the fallback when unreadable) and transport; the fallback and "unknown" without a device.
    static SourceDevice routeInfo(AudioHardware& hardware, std::optional<AudioDeviceID> device,
                                  bool isOutput, const QString& fallbackName);
    // "48000Hz 2ch f32 interleaved".
    static QString describe(const StreamDescription& format);
    // "<name> [<transport>, id <id>, nominal <rate>Hz, stream <format>]", or "none".
    static void describeDevice(AudioHardware& hardware, std::optional<AudioDeviceID> device, AudioScope scope,
                               const QString& key, Fields& into);
    // "outputDevice", "inputDevice", "processesPlaying", "processesCapturing".
    static Fields audioEnvironment(AudioHardware& hardware);
};

} // namespace keldra
