#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// Saving an email to a Thread: adding it to one of the user's Threads or starting a new Thread
// from it, each idempotent on the client's operation id (the same id with another request is
// refused with "operation_conflict"), and the save's analysis, which a status poll finds queued,
// then pending, then done. A started Thread is the user's at once and arrives through shape sync.
void addEmailInterestRoutes(Router& router, Store& store, ShapeLog& shapes);

} // namespace keldra::devserver
