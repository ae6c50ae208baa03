#pragma once

#include <functional>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
class Store;

// Whether the user has the conversation on the backend.
using ChatKnown = std::function<bool(const std::string& userId, const std::string& conversationId)>;

// Coding-agent sessions of chats and assets, and the chat skills of a compose box. A chat's
// ask-session report for a conversation `known` does not hold is answered 404 "not_found": the chat
// sends it with its first message instead.
void addChatRoutes(Router& router, Store& store, ChatKnown known);

// A chat message's ask-session report (JSON text), applied as the route applies one, whether the
// conversation exists yet or not; the reply's JSON text, none for a malformed report.
std::optional<std::string> applyChatAskReport(
    Store& store, const std::string& userId, const std::string& conversationId, const std::string& report);

} // namespace keldra::devserver
