#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// Asset generation: a started generation writes its document (fixed text) into the user's assets
// and streams the generation's events.
void addGenerationRoutes(Router& router, Store& store, ShapeLog& shapes);

} // namespace keldra::devserver
