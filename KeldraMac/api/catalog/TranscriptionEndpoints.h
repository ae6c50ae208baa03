#pragma once

#include "api/models/TranscriptCommitRequest.h"
#include "api/models/TranscriptCommitResponse.h"
#include "api/models/TranscriptionResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <map>

namespace keldra {

class APIClient;

// The backend's transcription: one chunk at a time while a recording runs, then the commit of the
// recording's transcript. Sends through the client it is given, which must outlive every call.
class TranscriptionEndpoints {
public:
    explicit TranscriptionEndpoints(const APIClient& client) : client_(client) {}

    // Posts the WAV file as it is, "Content-Type: audio/wav", with the headers that describe the
    // chunk ("X-Chunk-Id", "X-Session-Id", ...); a resend after a 401 carries the same bytes.
    QCoro::Task<TranscriptionResponse> transcribe(QByteArray wavData, std::map<QString, QString> headers) const;
    QCoro::Task<TranscriptCommitResponse> commitTranscript(TranscriptCommitRequest request) const;
    // A commit again, as an earlier attempt encoded it.
    QCoro::Task<TranscriptCommitResponse> commitTranscript(json::Json request) const;

private:
    const APIClient& client_;
};

} // namespace keldra
