#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The digest settings of the command-line API: "/api/private/cli/v1/digest/settings" (GET, and
// PATCH with {"timeZone": "<area>/<location>"}), kept per user.
void addDigestRoutes(Router& router, Store& store);

} // namespace keldra::devserver
