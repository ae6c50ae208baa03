#pragma once

#include "CodingAgentSessionReply.h"

namespace keldra {

// The conversation and the assistant message row that a chat start opened. Strict: a missing id
// or a mistyped session fails the reply.
struct ChatStartResponse {
    QString conversationId;
    QString messageId;
    std::optional<CodingAgentSessionReply> askSession;

    bool operator==(const ChatStartResponse&) const = default;
};

void from_json(const json::Json& j, ChatStartResponse& response);
void to_json(json::Json& j, const ChatStartResponse& response);

} // namespace keldra
