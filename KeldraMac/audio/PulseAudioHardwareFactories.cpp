#include "PulseAudioHardware.h"

#include "audio/PulseMicEngine.h"
#include "audio/PulseSystemAudioCapturer.h"

namespace keldra {

// The capture engines keep connections of their own, so that a stream's traffic never waits on
// the reads and listeners of this one.
std::unique_ptr<MicEngine> PulseAudioHardware::makeMicEngine()
{
    return std::make_unique<PulseMicEngine>([this](AudioDeviceID id) { return sourceName(id); });
}

std::unique_ptr<SystemAudioCapturer> PulseAudioHardware::makeSystemAudioCapturer()
{
    return std::make_unique<PulseSystemAudioCapturer>();
}

} // namespace keldra
