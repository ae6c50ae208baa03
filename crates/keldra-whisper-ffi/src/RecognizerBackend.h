#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace keldra::whisper {

// Times are in units of 10 ms from the start of the samples, as the recognisers count them.
struct RecognizerToken {
    std::string text;
    std::int64_t t0 = 0;
    std::int64_t t1 = 0;
};

struct RecognizerSegment {
    std::optional<std::string> text; // none when the recogniser gave no text
    std::int64_t t0 = 0;
    std::int64_t t1 = 0;
    std::vector<RecognizerToken> tokens; // text tokens only, special ones left out
};

// The speech recogniser behind the engine: pocketsphinx always, whisper.cpp where it is installed.
class RecognizerBackend {
public:
    virtual ~RecognizerBackend() = default;

    // Decodes the samples (16 kHz mono, at least one second); stops early, keeping what it found,
    // once `cancelled` is set. Throws EngineError.
    virtual std::vector<RecognizerSegment> run(std::span<const float> samples,
                                               const std::optional<std::string>& language,
                                               const std::string& initialPrompt,
                                               const std::atomic<bool>& cancelled) = 0;
};

} // namespace keldra::whisper
