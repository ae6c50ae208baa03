#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;

// Changing a task: PUT ".../tasks/{id}" with any of "title", "status", "priority" and "dueDate".
// The title is the row's "name"; null clears a priority or a due date. The change reaches every
// client through the task's shape row.
void addTaskRoutes(Router& router, ShapeLog& shapes);

} // namespace keldra::devserver
