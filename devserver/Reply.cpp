/*
 * Builds JSON, error and event-stream replies, and formats the current time. The error helpers all
 * go through errorReply and jsonReply, so they share one payload form.
 */
#include "devserver/Reply.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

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

Reply notFound()
{
    return errorReply(404, "Not found", "NOT_FOUND");
}

Reply badRequest()
{
    return errorReply(400, "Invalid request body", "BAD_REQUEST");
}

Reply eventStreamReply(std::vector<std::string> pieces)
{
    Reply reply;
    reply.contentType = "text/event-stream";
    reply.headers = {{"Cache-Control", "no-cache"}};
    reply.streamed = true;
    // The pieces must already be formatted as events, since nothing is added to them here.
    reply.pieces = std::move(pieces);
    return reply;
}

std::string internetNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so both parts describe one instant.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime has no milliseconds, so they are appended after its text, padded to three digits: 7
    // becomes ".007Z".
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

} // namespace keldra::devserver
