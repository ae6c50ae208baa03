#pragma once

#include "speech/TranscriptionEngine.h"

#include <QLocale>

namespace keldra {

// Transcribes each chunk with the platform's speech recognizer (pocketsphinx, US English, on the
// device): the chunk is written to a file of its own, recognised whole and the file removed. Every
// call runs on a worker thread of its own; nothing is shared between calls.
class AppleSpeechTranscriptionEngine : public TranscriptionEngine {
public:
    explicit AppleSpeechTranscriptionEngine(QLocale locale);

    // The desktop has no speech-recognition permission to ask for: the answer is always authorized.
    static QCoro::Task<bool> requestAuthorization();

    QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart,
                                    double chunkEnd) override;
    QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart, double chunkEnd,
                                    ChunkSourceContext context) override;

    // The recognizer's text for the chunk, on the calling thread; the file exists only meanwhile.
    static QString transcribeBlocking(const QLocale& locale, const QByteArray& wavData, std::int64_t chunkIndex);

private:
    const QLocale locale_;
};

} // namespace keldra
