#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The state of a thread's spoken summary; "status" is the backend's open text.
struct TTSStatusResponse {
    QString status;
    std::optional<QString> url;
    std::optional<QString> workflowId;
};

void from_json(const json::Json& j, TTSStatusResponse& response);

} // namespace keldra
