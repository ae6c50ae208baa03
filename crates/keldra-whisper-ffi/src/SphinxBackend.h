#pragma once

#include "RecognizerBackend.h"
#include "SphinxDecoder.h"

namespace keldra::whisper {

// pocketsphinx behind the engine. It knows US English only, so the language and the initial
// prompt are not used; an utterance is one segment, each word one token.
class SphinxBackend : public RecognizerBackend {
public:
    explicit SphinxBackend(const sphinx::SphinxModelSet& models);

    std::vector<RecognizerSegment> run(std::span<const float> samples, const std::optional<std::string>& language,
                                       const std::string& initialPrompt,
                                       const std::atomic<bool>& cancelled) override;

private:
    sphinx::SphinxDecoder decoder_;
};

} // namespace keldra::whisper
