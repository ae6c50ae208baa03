#include "recording/RecordingEnvironment.h"

#include "api/APIClient.h"
#include "audio/AudioRecorder.h"

namespace keldra {

namespace {

class StandardRecordingEnvironment : public RecordingEnvironment {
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

} // namespace

RecordingEnvironment& RecordingEnvironment::standard()
{
    static StandardRecordingEnvironment environment;
    return environment;
}

} // namespace keldra
