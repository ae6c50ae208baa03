/*
 * Turns the hardware's capture devices into the list a user picks from and finds the default
 * within it. inputDevices drops aggregates by uid, and defaultInput then searches that result, so
 * a default that was filtered out is not offered.
 */
#include "audio/AudioDevice.h"

#include "audio/AudioHardware.h"

#include <algorithm>

namespace keldra {

namespace {

// The capturer's own device and the system's automatic aggregate are no microphones to offer.
bool isOwnAggregate(const QString& uid)
{
    return uid.startsWith(QStringLiteral("com.keldra.system-audio-aggregate"))
        || uid.contains(QStringLiteral("CADefaultDeviceAggregate"));
}

} // namespace

std::vector<AudioDevice> AudioDevice::inputDevices(AudioHardware& hardware)
{
    std::vector<AudioDevice> devices;
    for (const AudioDevice& found : hardware.captureDevices()) {
        if (!isOwnAggregate(found.uid))
            devices.push_back({found.uid, found.name, portTypeName, found.uid});
    }
    return devices;
}

std::optional<AudioDevice> AudioDevice::defaultInput(const std::vector<AudioDevice>& devices, AudioHardware& hardware)
{
    if (devices.empty())
        return std::nullopt;
    const std::optional<AudioDeviceID> device = hardware.defaultInputDevice();
    // Number 0 counts as no device, and a default without a uid falls through to the first entry
    // too.
    if (device && *device != 0) {
        if (const std::optional<QString> uid = hardware.deviceUID(*device)) {
            // Matching goes by uid because device numbers change when a device comes back.
            const auto listed = std::find_if(
                devices.begin(), devices.end(), [&](const AudioDevice& candidate) { return candidate.uid == *uid; });
            if (listed != devices.end())
                return *listed;
        }
    }
    return devices.front();
}

} // namespace keldra
