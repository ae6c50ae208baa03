#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// A memory's potential actions under "/api/private/mobile/memories/{id}/potential-actions": the action
// items of its minutes, each of which the user can take as a task of its own (the task is made once
// per item, reaches the "Task" shape and opens), and the Threads the memory belongs to with their
// recommended actions, which open through the Thread routes.
void addPotentialActionRoutes(Router& router, Store& store, ShapeLog& shapes);

} // namespace keldra::devserver
