#include "devserver/Reply.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

Reply jsonReply(int status, const nlohmann::ordered_json& body)
{
    Reply reply;
    reply.status = status;
    reply.contentType = "application/json";
    reply.body = body.dump();
    return reply;
}

Reply errorReply(int status, const std::string& message, const std::string& code, bool retryable)
{
    return jsonReply(status, nlohmann::ordered_json{{"message", message}, {"code", code}, {"retryable", retryable}});
}

Reply eventStreamReply(std::vector<std::string> pieces)
{
    Reply reply;
    reply.contentType = "text/event-stream";
    reply.headers = {{"Cache-Control", "no-cache"}};
    reply.streamed = true;
    reply.pieces = std::move(pieces);
    return reply;
}

} // namespace keldra::devserver
