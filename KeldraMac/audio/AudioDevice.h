#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

class AudioHardware;

// A microphone as the user chooses it. id and uid are both the device's stable name on the sound
// server.
struct AudioDevice {
    QString id;
    QString name;
    QString portType;
    QString uid;
    bool operator==(const AudioDevice&) const = default;

    static inline const QString portTypeName = QStringLiteral("macAudio");

    // The microphones, in the server's order; the capturer's own devices left out.
    static std::vector<AudioDevice> inputDevices(AudioHardware& hardware);
    // The listed device of the system's default input, else the first; none for an empty list.
    static std::optional<AudioDevice> defaultInput(const std::vector<AudioDevice>& devices, AudioHardware& hardware);
};

} // namespace keldra
