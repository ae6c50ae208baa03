#include "SystemAudioCapturer.h"

namespace keldra {

std::atomic<std::uint32_t> SystemAudioCapturer::aggregateDeviceID{0};
std::atomic<std::uint32_t> SystemAudioCapturer::processTapID{0};

bool SystemAudioCapturer::releaseRecordedResources()
{
    // Exchanging to 0 makes a second caller (the quit notification after SIGTERM, or the reverse)
    // find nothing to release.
    const bool hadDevice = aggregateDeviceID.exchange(0) != 0;
    const bool hadTap = processTapID.exchange(0) != 0;
    return hadDevice || hadTap;
}

} // namespace keldra
