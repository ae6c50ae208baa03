/*
 * Provides one process-wide PulseAudio backend, built on first use.
 */
#include "AudioHardware.h"

#include "audio/PulseAudioHardware.h"

namespace keldra {

AudioHardware& AudioHardware::system()
{
    static PulseAudioHardware hardware;
    return hardware;
}

} // namespace keldra
