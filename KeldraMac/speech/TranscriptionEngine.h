#pragma once

#include "api/models/SourceActivityFrames.h"
#include "api/models/SourceSessionAnchor.h"
#include "core/Error.h"

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <cstdint>
#include <optional>

namespace keldra {

// Which engine transcribes a recording's chunks; stored under "keldra_transcription_engine".
enum class TranscriptionEngineType { cloud, appleSpeech, localWhisper };

// The model the backend is asked to use; stored under "keldra_cloud_transcription_model".
enum class CloudTranscriptionModel { chirp3, whisper, whisperTurbo };

namespace transcription_settings {
QString rawValue(TranscriptionEngineType type);
QString rawValue(CloudTranscriptionModel model);
// Read on every call: a later change affects only the next recording.
TranscriptionEngineType currentEngineType();
CloudTranscriptionModel currentCloudModel();
} // namespace transcription_settings

// A failure of an engine; the backend engine throws the transport's errors instead.
class TranscriptionError : public Error {
public:
    enum class Case { engineFailure, recognizerUnavailable, authorizationDenied, modelNotDownloaded };

    explicit TranscriptionError(Case errorCase, QString message = {});
    static TranscriptionError engineFailure(QString message) { return TranscriptionError(Case::engineFailure, std::move(message)); }

    Case errorCase() const { return case_; }
    const QString& message() const { return message_; }
    QString userMessage() const override;

private:
    Case case_;
    QString message_;
};

// What the recorder knows about the sources of one chunk.
struct ChunkSourceContext {
    std::optional<SourceActivityFrames> activity;
    std::optional<SourceSessionAnchor> session;
};

// Turns one chunk of a recording (a whole 16 kHz mono 16-bit WAV file) into its text, possibly
// empty. Called on the main thread, several chunks in flight at once; a failing chunk fails alone.
class TranscriptionEngine {
public:
    virtual ~TranscriptionEngine() = default;

    virtual QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart,
                                            double chunkEnd) = 0;
    virtual QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart,
                                            double chunkEnd, ChunkSourceContext context) = 0;
};

} // namespace keldra
