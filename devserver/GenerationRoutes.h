#pragma once

namespace keldra::devserver {

class DocumentGenerations;
class Router;
class ShapeLog;

// Asset generation: a started generation writes its document through the runs, step by step, and
// streams the generation's events while it is written.
void addGenerationRoutes(Router& router, const ShapeLog& shapes, DocumentGenerations& generations);

} // namespace keldra::devserver
