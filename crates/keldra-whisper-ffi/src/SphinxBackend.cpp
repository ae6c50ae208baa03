#include "SphinxBackend.h"

#include "EngineError.h"

#include <stdexcept>

namespace keldra::whisper {

SphinxBackend::SphinxBackend(const sphinx::SphinxModelSet& models)
    : decoder_(models)
{
}

std::vector<RecognizerSegment> SphinxBackend::run(std::span<const float> samples, const std::optional<std::string>&,
                                                  const std::string&, const std::atomic<bool>& cancelled)
{
    const std::vector<std::int16_t> pcm = sphinx::SphinxDecoder::toSamples(samples);
    std::vector<sphinx::SphinxWord> words;
    if (cancelled.load()) {
        return {};
    }
    // Whole, not in pieces: the cepstral mean then comes from this utterance alone, which decodes
    // better and the same every time. A cancel during the decode is seen when it returns.
    try {
        words = decoder_.decode(pcm);
    } catch (const std::runtime_error& error) {
        throw EngineError::transcriptionFailed(error.what());
    }
    if (words.empty()) {
        return {};
    }
    RecognizerSegment segment;
    segment.text.emplace();
    segment.t0 = words.front().startFrame;
    segment.t1 = words.back().endFrame;
    for (const sphinx::SphinxWord& word : words) {
        *segment.text += ' ' + word.text;
        segment.tokens.push_back({' ' + word.text, word.startFrame, word.endFrame});
    }
    return {segment};
}

} // namespace keldra::whisper
