#pragma once

#include "api/models/SourceChunkWords.h"
#include "speech/TranscriptionEngine.h"
#include "storage/SerialQueue.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace keldra {

// Transcribes a recording's chunks on this machine through the speech engine library. The model
// loads on the first chunk; every library call runs on one serial queue, in call order, so the
// engine handle is never used by two threads and the main thread never waits for it. The word
// timings of each chunk are kept for the recording's commit.
class LocalWhisperTranscriptionEngine : public TranscriptionEngine {
public:
    static constexpr char queueLabel[] = "com.keldra.local-whisper";

    explicit LocalWhisperTranscriptionEngine(QString modelPath);
    // Chunks still queued then return empty text; the model is freed once the running one ends.
    ~LocalWhisperTranscriptionEngine() override;

    QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart,
                                    double chunkEnd) override;
    QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart,
                                    double chunkEnd, ChunkSourceContext context) override;

    // The kept word timings, by chunk index ascending.
    std::vector<SourceChunkWords> collectedWords() const;

    // The 16-bit samples of a WAV's data chunk as floats; the format chunk is not read, the
    // recorder writes 16 kHz mono. Throws TranscriptionError (engineFailure).
    static std::vector<float> samplesFromWav(const QByteArray& wav);

private:
    struct State;

    // Declared first so that it goes last: the state is gone before the queue drains its items.
    SerialQueue whisperQueue_{QString::fromLatin1(queueLabel)};
    std::shared_ptr<State> state_;
};

} // namespace keldra
