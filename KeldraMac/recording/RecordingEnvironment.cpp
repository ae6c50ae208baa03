/*
 * Connects what a recording's start asks for to the real microphone, the platform's speech
 * recognizer and the transcription engines. The implementation holds no state, so one instance
 * serves every caller. For on-device transcription a caller first asks for the model's path and
 * then hands it to the engine factory; no path means the chosen model is not downloaded.
 */
#include "recording/RecordingEnvironment.h"

#include "api/APIClient.h"
#include "audio/AudioRecorder.h"
#include "speech/AppleSpeechTranscriptionEngine.h"
#include "speech/CloudTranscriptionEngine.h"
#include "speech/LocalWhisperTranscriptionEngine.h"
#include "speech/WhisperModel.h"
#include "speech/WhisperModelManager.h"

#include <QLocale>

namespace keldra {

namespace {

class StandardRecordingEnvironment : public RecordingEnvironment {
public:
    QCoro::Task<bool> requestMicrophoneAccess(AudioRecorder& recorder) override
    {
        // Not a coroutine itself: it hands on the recorder's task, and the hardware is taken from
        // the recorder before this returns.
        return AudioRecorder::requestMicrophoneAccess(recorder.hardware());
    }

    std::unique_ptr<TranscriptionEngine> makeCloudEngine(std::shared_ptr<APIClient> client, QString memoryId,
                                                         QString sessionId, CloudTranscriptionModel model) override
    {
        return std::make_unique<CloudTranscriptionEngine>(*client, std::move(memoryId), std::move(sessionId), model);
    }

    QCoro::Task<bool> requestSpeechAuthorization() override
    {
        return AppleSpeechTranscriptionEngine::requestAuthorization();
    }

    std::unique_ptr<TranscriptionEngine> makeAppleSpeechEngine() override
    {
        // A default-constructed QLocale is the application's default locale.
        return std::make_unique<AppleSpeechTranscriptionEngine>(QLocale());
    }

    std::optional<QString> localWhisperModelPath() override
    {
        const WhisperModelManager& models = WhisperModelManager::shared();
        const WhisperModel model = WhisperModel::selected();
        if (!models.isDownloaded(model))
            return std::nullopt;
        return models.modelPath(model);
    }

    std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString modelPath) override
    {
        return std::make_unique<LocalWhisperTranscriptionEngine>(std::move(modelPath));
    }
};

} // namespace

RecordingEnvironment& RecordingEnvironment::standard()
{
    // Built on the first call and kept until the program exits.
    static StandardRecordingEnvironment environment;
    return environment;
}

} // namespace keldra
