#pragma once

#include "recording/RecordingEnvironment.h"

namespace keldra::test {

// Grants the microphone and makes no engine: for tests about what happens around the audio.
class GrantingEnvironment : public RecordingEnvironment {
public:
    QCoro::Task<bool> requestMicrophoneAccess(AudioRecorder&) override { co_return true; }
    std::unique_ptr<TranscriptionEngine> makeCloudEngine(std::shared_ptr<APIClient>, QString, QString,
                                                         CloudTranscriptionModel) override
    {
        return nullptr;
    }
    QCoro::Task<bool> requestSpeechAuthorization() override { co_return true; }
    std::unique_ptr<TranscriptionEngine> makeAppleSpeechEngine() override { return nullptr; }
    std::optional<QString> localWhisperModelPath() override { return std::nullopt; }
    std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString) override { return nullptr; }
};

} // namespace keldra::test
