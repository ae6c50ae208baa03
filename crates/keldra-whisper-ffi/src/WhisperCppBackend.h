#pragma once

#include "RecognizerBackend.h"

struct whisper_context;
struct whisper_state;

namespace keldra::whisper {

// whisper.cpp behind the engine, for ggml model files; built only where whisper.cpp is installed.
class WhisperCppBackend : public RecognizerBackend {
public:
    // Throws EngineError (context or state init failed).
    explicit WhisperCppBackend(const std::string& modelPath);
    ~WhisperCppBackend() override;
    WhisperCppBackend(const WhisperCppBackend&) = delete;
    WhisperCppBackend& operator=(const WhisperCppBackend&) = delete;

    std::vector<RecognizerSegment> run(std::span<const float> samples, const std::optional<std::string>& language,
                                       const std::string& initialPrompt,
                                       const std::atomic<bool>& cancelled) override;

private:
    whisper_context* context_ = nullptr;
    whisper_state* state_ = nullptr;
};

} // namespace keldra::whisper
