#pragma once

#include "RecognizerBackend.h"
#include "TimedWord.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace keldra::whisper {

// What stands behind an engine handle: a loaded recogniser, the segments of its last run and the
// cancel flag. Runs must not overlap; only cancel() may come from another thread.
class WhisperEngine {
public:
    struct Transcript {
        std::string text;
        std::vector<TimedWord> words;
    };

    // Throws EngineError: model not found, context or state init failed.
    static std::unique_ptr<WhisperEngine> load(const std::string& modelPath);
    explicit WhisperEngine(std::unique_ptr<RecognizerBackend> backend);

    // False when the run was cancelled. Throws EngineError.
    bool run(std::span<const float> samples, const std::optional<std::string>& language,
             const std::string& initialPrompt);
    // The kept segments of the last completed run. Throws EngineError.
    Transcript transcript() const;
    void cancel() { cancelled_.store(true); }

    // The words of segment `index` from its tokens, in milliseconds.
    static std::vector<TimedWord> wordsOf(const RecognizerSegment& segment, int index);

private:
    std::unique_ptr<RecognizerBackend> backend_;
    std::vector<RecognizerSegment> segments_;
    std::atomic<bool> cancelled_ = false;
};

} // namespace keldra::whisper
