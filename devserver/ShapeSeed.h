#pragma once

#include <string>

namespace keldra::devserver {

class ShapeLog;
class Store;

// Fills a user's list shapes with a few hundred rows of each kind, dated over the last months,
// so that the program shows real lists. The Threads are those of the thread routes: the seeded
// ones join the store's, and the store's demo Threads are listed too, so that every listed Thread
// opens. Does nothing once the user has threads.
void seedShapes(ShapeLog& log, Store& store, const std::string& userId);

} // namespace keldra::devserver
