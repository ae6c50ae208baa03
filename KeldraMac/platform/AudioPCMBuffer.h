#pragma once

#include <cstdint>
#include <vector>

namespace keldra {

// Audio in the working format: 32-bit float, one plane per channel. frameLength of the
// frameCapacity frames hold audio.
struct AudioPCMBuffer {
    AudioPCMBuffer(std::uint32_t channelCount, int frameCapacity)
        : channels(channelCount, std::vector<float>(static_cast<std::size_t>(frameCapacity))),
          frameCapacity(frameCapacity)
    {
    }

    std::vector<std::vector<float>> channels;
    int frameCapacity = 0;
    int frameLength = 0;
};

} // namespace keldra
