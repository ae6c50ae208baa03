#pragma once

#include "api/APIClient.h"
#include "speech/TranscriptionEngine.h"

#include <map>

namespace keldra {

// Has the backend transcribe each chunk: the WAV file as it came from the recorder is the raw body
// of one POST, described by headers. Keeps nothing between calls; errors of the request builder and
// the transport pass through unchanged.
class CloudTranscriptionEngine : public TranscriptionEngine {
public:
    CloudTranscriptionEngine(APIClient apiClient, QString memoryId, QString sessionId, CloudTranscriptionModel model);

    QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart,
                                    double chunkEnd) override;
    QCoro::Task<QString> transcribe(QByteArray wavData, std::int64_t chunkIndex, double chunkStart, double chunkEnd,
                                    ChunkSourceContext context) override;

    // The headers that describe one chunk, its sources' among them.
    std::map<QString, QString> chunkHeaders(std::int64_t chunkIndex, double chunkStart, double chunkEnd,
                                            const ChunkSourceContext& context) const;

    // The shortest text that reads back as the same number, always with a fractional part ("10.0").
    static QString secondsText(double seconds);

private:
    const APIClient apiClient_;
    const QString memoryId_;
    const QString sessionId_;
    const CloudTranscriptionModel model_;
};

} // namespace keldra
