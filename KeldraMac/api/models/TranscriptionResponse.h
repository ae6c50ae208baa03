#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The backend's transcription of one audio chunk. A present `error` is the caller's to judge.
struct TranscriptionResponse {
    QString transcript;
    std::optional<QString> chunkId;
    std::optional<double> confidence;
    std::optional<QString> error;
};

void from_json(const json::Json& j, TranscriptionResponse& response);

} // namespace keldra
