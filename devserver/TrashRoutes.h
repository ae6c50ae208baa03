#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;

// Moving a chat or a task to the trash. Like the backend, the item is deleted softly: its shape row
// stays, stamped with the time of deletion, so every client's lists drop it.
void addTrashRoutes(Router& router, ShapeLog& shapes);

} // namespace keldra::devserver
