#pragma once

#include "platform/AudioPCMBuffer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace keldra {

// Reads a WAV file as 32-bit float planes at the file's own rate and channel count (FFmpeg's
// WAV demuxer and PCM decoders, libswresample for the sample format). Errors are AudioFileError.
class AudioFileReader {
public:
    // The playing time in seconds of an audio file of any container FFmpeg reads (M4A, WAV, ...),
    // from its header and, where that is silent, its packets; none when it cannot be read or tells
    // no finite duration. Blocking: call it off the main thread.
    static std::optional<double> mediaDuration(const QString& path);

    // Opens the file and reads its header; throws when it is missing or not a readable WAV.
    explicit AudioFileReader(const QString& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    double sampleRate() const;
    std::uint32_t channelCount() const;
    // Frames the header announces (0 when it tells none).
    std::int64_t length() const;

    // Fills the buffer with up to its capacity in frames; frameLength 0 means the end of the file,
    // which is taken from the data itself, not from length().
    void read(AudioPCMBuffer& buffer);

private:
    struct State;
    bool fill(int frames);
    std::unique_ptr<State> state_;
};

} // namespace keldra
