#pragma once

namespace keldra::devserver {

class Router;
class ShapeLog;
class Store;

// The user's Threads: the list with cursor paging, one Thread in full, every change the program
// makes to one Thread, and the re-index of all Threads whose job advances with each status read.
// Every change to one Thread also reaches its row of the shape service.
void addThreadRoutes(Router& router, Store& store, ShapeLog& shapes);

} // namespace keldra::devserver
