#pragma once

#include "ConversationMessage.h"

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The status of a background chat job.
struct JobStatusResponse {
    QString jobId;
    QString phase;
    std::optional<QString> kind;
    std::optional<QString> assetId;
    std::optional<ConversationMessage> message; // must decode when present

    bool operator==(const JobStatusResponse&) const = default;
};

void from_json(const json::Json& j, JobStatusResponse& status);

} // namespace keldra
