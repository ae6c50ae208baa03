#pragma once

namespace keldra::devserver {

class ChatAnswers;
class Router;
class ShapeLog;
class Store;

// The chat's requests: a message starts an answer that `answers` writes into the conversation's
// synced rows, a stop ends it, and the background jobs of answers report their phase. A message may
// carry the chat's ask-session report, which `router`'s ask-session route applies.
void addChatAnswerRoutes(Router& router, Store& store, ShapeLog& shapes, ChatAnswers& answers);

} // namespace keldra::devserver
