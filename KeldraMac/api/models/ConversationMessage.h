#pragma once

#include "ResponseData.h"

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// One chat message as stored and exchanged.
struct ConversationMessage {
    QString id;
    QString type; // "agentQuery" for a question, "agentResponse" for an answer, or the backend's kinds
    QString sender; // "user" or "assistant"
    QString content;
    std::optional<ResponseData> data;
    Timestamp date{};

    bool operator==(const ConversationMessage&) const = default;
};

// A present `data` that does not decode fails the whole message.
void from_json(const json::Json& j, ConversationMessage& message);

} // namespace keldra
