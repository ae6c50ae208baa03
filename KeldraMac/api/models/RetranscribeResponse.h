#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Whether a new transcription of a memory was started, and what came with it.
struct RetranscribeResponse {
    bool ok = false;
    std::optional<bool> reattributed;
    std::optional<QString> reason;
    std::optional<bool> summaryStarted;

    bool operator==(const RetranscribeResponse&) const = default;
};

void from_json(const json::Json& j, RetranscribeResponse& response);

} // namespace keldra
