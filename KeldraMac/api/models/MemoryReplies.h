#pragma once

// Small records of the memory operations that callers hold beside the catalog's own.

#include "api/models/CaptureInputValue.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

// Body of the POST to ".../memories/{id}/summarize", sent through APIClient::post; every member is
// written only when set, so an empty body is {}.
struct MemorySummarizeBody {
    std::optional<QString> model;
    std::optional<QString> captureType;
    std::optional<std::map<QString, CaptureInputValue>> captureInputs;
    std::optional<bool> force;
};

// The reply of that POST: {"ok": Boolean}, the member required.
struct MemorySummarizeResponse {
    bool ok = false;
};

// The task the backend made from a potential action of a memory: {"taskId": text}, required.
struct TakenPotentialAction {
    QString taskId;
};

void to_json(json::Json& j, const MemorySummarizeBody& body);
void from_json(const json::Json& j, MemorySummarizeResponse& response);
void from_json(const json::Json& j, TakenPotentialAction& taken);

} // namespace keldra
