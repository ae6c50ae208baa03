#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The adapter's partial updates of transcripts, tasks, conversations and assets, and the
// processing pipeline's jobs.
void addAdapterRoutes(Router& router, Store& store);

} // namespace keldra::devserver
