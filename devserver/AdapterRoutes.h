#pragma once

#include "devserver/ShapeLog.h"

#include <string>
#include <vector>

namespace keldra::devserver {

class Router;
class Store;

// The adapter's partial updates of transcripts (the memory routes' memories), tasks, conversations and
// assets, which also reach the item's row of the shape service, and the processing pipeline's jobs.
void addAdapterRoutes(Router& router, Store& store, ShapeLog& shapes);

// Makes the seeded shape rows of one kind ("task", "conversation", "asset") items of the adapter, with
// the rows' ids, titles (from `titleColumn`), workspaces, favourites and deletion times; an item
// already there keeps what it has.
void addAdapterItems(Store& store, const std::string& userId, const std::string& kind,
    const std::vector<ShapeLog::Row>& rows, const char* titleColumn);

} // namespace keldra::devserver
