#pragma once

#include "ActionPromptPayload.h"
#include "CodebaseGenerationContext.h"

#include <optional>

namespace keldra {

// The body that asks the backend to write an asset for one action of a task; the reply is a
// stream of generation events. Optional members are left out when absent.
struct AssetGenerateRequest {
    QString assetId;
    QString taskId;
    QString actionId;
    QString actionType;
    QString actionTitle;
    std::optional<ActionPromptPayload> prompt;
    std::optional<std::map<QString, QString>> structuredData;
    // Filled from the user's chat-model setting before sending when absent.
    std::optional<QString> model;
    std::optional<CodebaseGenerationContext> codebase;
};

void to_json(json::Json& j, const AssetGenerateRequest& request);

} // namespace keldra
