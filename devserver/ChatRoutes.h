#pragma once

namespace keldra::devserver {

class Router;
class Store;

// Coding-agent sessions of chats and assets, and the chat skills of a compose box.
void addChatRoutes(Router& router, Store& store);

} // namespace keldra::devserver
