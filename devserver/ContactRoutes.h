#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The user's e-mail contacts (a fixed handful of colleagues, three odd entries and the user's own),
// and a person's Threads and memories with the Threads of their e-mail conversations.
void addContactRoutes(Router& router, Store& store);

} // namespace keldra::devserver
