#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keldra::devserver {

// What a route answers, before the server applies entity tags and scripted faults and writes it out.
struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A streamed reply: each piece is written on its own, with a short pause before the next.
    bool streamed = false;
    std::vector<std::string> pieces;
    // A live stream: each call waits for the next piece; no value ends the stream.
    std::function<std::optional<std::string>()> produce;
};

Reply jsonReply(int status, const nlohmann::ordered_json& body);
// The backend's error payload: {"message", "code", "retryable"}.
Reply errorReply(int status, const std::string& message, const std::string& code, bool retryable = false);
// The routes' common answers: 404 "Not found" and 400 "Invalid request body".
Reply notFound();
Reply badRequest();
Reply eventStreamReply(std::vector<std::string> pieces);
// The current time as an internet date-time with milliseconds, in UTC.
std::string internetNow();

} // namespace keldra::devserver
