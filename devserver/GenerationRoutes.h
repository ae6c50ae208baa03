#pragma once

namespace keldra::devserver {

class DocumentGenerations;
class Router;
class Store;

// Asset generation: a started generation writes its document through the runs, step by step, and
// streams the generation's events while it is written.
void addGenerationRoutes(Router& router, Store& store, DocumentGenerations& generations);

} // namespace keldra::devserver
