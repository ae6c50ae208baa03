#pragma once

#include "devserver/ShapeLog.h"
#include "devserver/ThreadStore.h"

#include <string>

namespace keldra::devserver {

class Router;
class Store;

// The user's Threads: the list with cursor paging, one Thread in full, every change the program
// makes to one Thread (archiving with DELETE among them), their spoken summaries, their next
// meetings, the labelling of their icons, and the re-index of all Threads whose job advances with
// each status read. Every change to one Thread also reaches its row of the shape service, where an
// archived Thread carries "deletedAt".
void addThreadRoutes(Router& router, Store& store, ShapeLog& shapes);

// The Thread's row of the shape service, as the program's lists read it.
ShapeLog::Row threadShapeRow(const ThreadStore::Thread& thread, const std::string& updatedAt);

} // namespace keldra::devserver
