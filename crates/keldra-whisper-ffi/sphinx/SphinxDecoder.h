#pragma once

#include "SphinxModelSet.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace keldra::sphinx {

// A word pocketsphinx recognised, with its first and last frame (10 ms each) from the start of the
// utterance. Fillers (silence, noise, sentence marks) are left out and alternate pronunciations
// are named by their word.
struct SphinxWord {
    std::string text;
    std::int64_t startFrame = 0;
    std::int64_t endFrame = 0;
};

// One pocketsphinx decoder: 16 kHz mono 16-bit samples in, words out. A chunk is decoded whole
// (decode: its cepstral mean then comes from that utterance alone, which decodes better and the
// same every time); live dictation feeds an utterance in pieces (begin, feed, ..., finish). Not
// synchronised: one thread at a time.
class SphinxDecoder {
public:
    // Throws std::runtime_error naming what could not be loaded.
    explicit SphinxDecoder(const SphinxModelSet& models);
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    std::vector<SphinxWord> decode(std::span<const std::int16_t> samples);

    void begin();
    void feed(std::span<const std::int16_t> samples);
    // The best text so far of the running utterance, for live display.
    std::string partialText();
    std::vector<SphinxWord> finish();

    static std::vector<std::int16_t> toSamples(std::span<const float> samples);

private:
    struct Handles;

    std::vector<SphinxWord> words();

    std::unique_ptr<Handles> handles_;
};

} // namespace keldra::sphinx
