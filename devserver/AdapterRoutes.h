#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// The adapter's partial updates of transcripts, tasks, conversations and assets, which also reach
// the item's row of the shape service, and the processing pipeline's jobs.
void addAdapterRoutes(Router& router, Store& store, ShapeLog& shapes);

} // namespace keldra::devserver
