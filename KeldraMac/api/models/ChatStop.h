#pragma once

#include "core/JsonFwd.h"

#include <optional>

namespace keldra {

// The body of a request to stop a conversation's answer: an empty JSON object.
struct ChatStopBody {
    bool operator==(const ChatStopBody&) const = default;
};

void to_json(json::Json& j, const ChatStopBody& body);

// The backend's reply to a stop; nothing of it is used.
struct ChatStopAnswer {
    std::optional<bool> stopped;

    bool operator==(const ChatStopAnswer&) const = default;
};

void from_json(const json::Json& j, ChatStopAnswer& answer);

} // namespace keldra
