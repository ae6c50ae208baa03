#pragma once

#include "api/models/TranscriptionResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <map>

namespace keldra {

class APIClient;

// The backend's speech recognition. Sends through the client it is given, which must outlive
// every call.
class SpeechEndpoints {
public:
    explicit SpeechEndpoints(const APIClient& client) : client_(client) {}

    // One whole WAV file as the raw body, described by the headers (which include its type).
    QCoro::Task<TranscriptionResponse> transcribe(QByteArray wavData, std::map<QString, QString> headers) const;

private:
    const APIClient& client_;
};

} // namespace keldra
