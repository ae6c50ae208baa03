#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The small replies of the Thread operations, each read strictly.

// The answer to marking an incoming message; "success" may be left out.
struct IncomingMessageAnswer {
    std::optional<bool> success;
};

// Whether a new status line for the Thread was queued: {"queued": Boolean}.
struct ThreadStatusRefreshResponse {
    bool queued = false;
};

// The task that opening a recommended action created: {"taskId": text}.
struct OpenedRecommendedAction {
    QString taskId;
};

void from_json(const json::Json& j, IncomingMessageAnswer& answer);
void from_json(const json::Json& j, ThreadStatusRefreshResponse& response);
void from_json(const json::Json& j, OpenedRecommendedAction& response);

} // namespace keldra
