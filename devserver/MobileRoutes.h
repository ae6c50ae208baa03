#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// The routes under "/api/private/mobile/" that the program calls.
void addMobileRoutes(Router& router, Store& store, const ShapeLog& shapes);

} // namespace keldra::devserver
