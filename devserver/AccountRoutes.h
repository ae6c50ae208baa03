#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The account's own routes: "/api/private/mobile/revoke-sessions" (POST: every session of the
// bearer's user ends) and "/api/private/user" (DELETE: the user and everything of theirs goes).
void addAccountRoutes(Router& router, Store& store);

} // namespace keldra::devserver
