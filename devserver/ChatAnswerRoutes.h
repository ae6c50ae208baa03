#pragma once

#include <string>

namespace keldra::devserver {

class ChatAnswers;
class Router;
class ShapeLog;
class Store;

// The chat's requests: a message starts an answer that `answers` writes into the conversation's
// synced rows, a stop ends it, and the background jobs of answers report their phase. A message may
// carry the chat's ask-session report, applied as the ask-session route applies one, also for a
// conversation the message creates.
void addChatAnswerRoutes(Router& router, Store& store, ShapeLog& shapes, ChatAnswers& answers);

// The user's conversation is on the backend (its row is live).
bool conversationExists(ShapeLog& shapes, const std::string& userId, const std::string& conversationId);

} // namespace keldra::devserver
