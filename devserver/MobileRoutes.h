#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The routes under "/api/private/mobile/" that the program calls.
void addMobileRoutes(Router& router, Store& store);

} // namespace keldra::devserver
