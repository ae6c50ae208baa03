#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// New tasks and new documents of the signed-in user. A created item also appears in the user's
// shape rows, so the program's lists receive it.
void addCreationRoutes(Router& router, Store& store, ShapeLog& shapes);

} // namespace keldra::devserver
