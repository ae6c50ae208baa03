#pragma once

#include <QString>

#include <cstdint>

namespace keldra {

// Writes interleaved 32-bit float frames, as captured, into a Core Audio Format (.caf) file:
// FFmpeg's "caf" muxer with linear PCM. Errors are AudioFileError.
class CafFileWriter {
public:
    static void write(const QString& path, double sampleRate, std::uint32_t channelCount, const float* samples,
                      std::int64_t frames);
};

} // namespace keldra
