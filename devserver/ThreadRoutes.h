#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The user's Threads: the list with cursor paging, one Thread in full, every change the program
// makes to one Thread, and the re-index of all Threads whose job advances with each status read.
void addThreadRoutes(Router& router, Store& store);

} // namespace keldra::devserver
