#include "PulseAudioHardware.h"

#include "audio/SystemAudioCapturer.h"

namespace keldra {

// The capture engines come with their own connections to the server.
std::unique_ptr<MicEngine> PulseAudioHardware::makeMicEngine()
{
    return nullptr;
}

std::unique_ptr<SystemAudioCapturer> PulseAudioHardware::makeSystemAudioCapturer()
{
    return nullptr;
}

} // namespace keldra
