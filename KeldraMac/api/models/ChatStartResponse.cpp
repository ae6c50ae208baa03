/*
 * Decodes and encodes the reply to a chat start under the same three keys, so what is written can
 * be read back.
 */
#include "ChatStartResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ChatStartResponse& response)
{
    response.conversationId = json::required<QString>(j, "conversationId");
    response.messageId = json::required<QString>(j, "messageId");
    // A throw here leaves both ids already assigned, so a response that failed to decode must not
    // be used.
    response.askSession = json::optional<CodingAgentSessionReply>(j, "askSession");
}

void to_json(json::Json& j, const ChatStartResponse& response)
{
    j = json::Json::object();
    json::put(j, "conversationId", response.conversationId);
    json::put(j, "messageId", response.messageId);
    json::put(j, "askSession", response.askSession);
}

} // namespace keldra
