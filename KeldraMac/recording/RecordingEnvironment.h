#pragma once

#include "speech/TranscriptionEngine.h"

#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AudioRecorder;

// What a recording's start asks of the system: the microphone and speech permissions and the
// transcription engines. Tests give their own; the program uses `standard()`.
class RecordingEnvironment {
public:
    virtual ~RecordingEnvironment() = default;

    virtual QCoro::Task<bool> requestMicrophoneAccess(AudioRecorder& recorder) = 0;
    virtual std::unique_ptr<TranscriptionEngine> makeCloudEngine(std::shared_ptr<APIClient> client, QString memoryId,
                                                                 QString sessionId, CloudTranscriptionModel model) = 0;
    // The platform recognizer's permission; false leaves the recording unstarted.
    virtual QCoro::Task<bool> requestSpeechAuthorization() = 0;
    virtual std::unique_ptr<TranscriptionEngine> makeAppleSpeechEngine() = 0;
    // The file of the chosen on-device model, when it is downloaded.
    virtual std::optional<QString> localWhisperModelPath() = 0;
    virtual std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString modelPath) = 0;

    static RecordingEnvironment& standard();
};

} // namespace keldra
