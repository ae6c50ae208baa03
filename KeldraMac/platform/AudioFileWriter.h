#pragma once

#include "platform/AudioPCMBuffer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace keldra {

// Writes AAC in an MPEG-4 audio (.m4a) file from 32-bit float planes: FFmpeg's "aac" encoder into
// its "ipod" muxer. Errors are AudioFileError.
class AudioFileWriter {
public:
    struct Settings {
        double sampleRate = 0;
        std::uint32_t channelCount = 0;
        std::int64_t bitRate = 0;
    };

    // Creates the file and writes its header; throws when the format or the file cannot be made.
    AudioFileWriter(const QString& path, const Settings& settings);
    // Frees the encoder; an unfinished file is left incomplete.
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Encodes the buffer's frames; its channel count must be the file's.
    void write(const AudioPCMBuffer& buffer);
    // Encodes what is still queued and completes the file.
    void finish();

    // Whether the encoder takes the rate and channel count at all (1 to 8 channels, a whole rate).
    static bool canEncode(std::uint32_t channelCount, double sampleRate);

    // Bit rates the encoder offers for the rate and channel count, ascending: the usual AAC rates
    // up to the encoder's ceiling of 6,144 bits per channel per 1,024-frame packet (above it the
    // encoder silently clamps). Empty when the encoder or the rate is unusable.
    static std::vector<std::int64_t> applicableEncodeBitRates(std::uint32_t channelCount,
                                                              double sampleRate);

private:
    struct State;
    void encodeQueued(int minimum);
    void drain();
    std::unique_ptr<State> state_;
};

} // namespace keldra
