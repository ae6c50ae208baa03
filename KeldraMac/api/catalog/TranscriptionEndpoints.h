#pragma once

#include "api/models/TranscriptionResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace keldra {

class APIClient;

// One WAV chunk for the backend's speech recognition, with the headers that place it.
struct TranscriptionChunk {
    QByteArray wav;
    QString chunkId;
    QString sessionId;
    QString memoryId;
    double chunkStart = 0;
    double chunkEnd = 0;
    int sampleRate = 16000;
    int channels = 1;
    QString model;
};

// Speech recognition by the backend. Sends through the client it is given, which must outlive
// every call.
class TranscriptionEndpoints {
public:
    explicit TranscriptionEndpoints(const APIClient& client) : client_(client) {}

    // POSTs the WAV bytes as they are (no envelope), 60 seconds at most; a 401 renews the token and
    // sends the same bytes once more.
    QCoro::Task<TranscriptionResponse> transcribe(TranscriptionChunk chunk) const;

    // A number as the headers carry it: the shortest text that reads back as the same value, always
    // with a fraction ("0.0", "1.5", "3.0").
    static QString headerNumber(double value);

private:
    const APIClient& client_;
};

} // namespace keldra
