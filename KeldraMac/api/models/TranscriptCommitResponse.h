#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The answer to a transcript commit; every member may be missing.
struct TranscriptCommitResponse {
    std::optional<bool> success;
    std::optional<qint64> committedCount;
    std::optional<QString> message;
    std::optional<QString> error;
};

void from_json(const json::Json& j, TranscriptCommitResponse& response);

} // namespace keldra
