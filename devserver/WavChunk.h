#pragma once

#include <optional>
#include <string_view>

namespace keldra::devserver {

// The samples of a WAV file in the one form the transcription endpoint takes: 16-bit PCM, mono,
// 16000 Hz. The view points into the parsed bytes.
class WavChunk {
public:
    static std::optional<WavChunk> parse(std::string_view bytes);

    std::size_t sampleCount() const { return samples_.size() / 2; }
    // Root-mean-square level in decibels below full scale; minus infinity for no samples or silence.
    double levelDBFS() const;

private:
    explicit WavChunk(std::string_view samples) : samples_(samples) {}

    std::string_view samples_;
};

} // namespace keldra::devserver
