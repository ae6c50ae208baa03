#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The user's e-mail contacts: a fixed handful of colleagues and the user's own entry.
void addContactRoutes(Router& router, Store& store);

} // namespace keldra::devserver
