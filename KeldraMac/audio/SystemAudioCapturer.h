#pragma once

#include <atomic>
#include <cstdint>

namespace keldra {

// Capture of the system's audio output. What exists so far is the process-wide record of the two
// objects a capture sets up on the sound server (its combined device and its tap on the output;
// 0 for none), so that they are released when the program ends, however it ends.
class SystemAudioCapturer {
public:
    static std::atomic<std::uint32_t> aggregateDeviceID;
    static std::atomic<std::uint32_t> processTapID;

    // Releases what is recorded, at most once each; true when something was released.
    static bool releaseRecordedResources();
};

} // namespace keldra
