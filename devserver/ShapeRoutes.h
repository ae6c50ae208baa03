#pragma once

#include <chrono>
#include <cstddef>

namespace keldra::devserver {

class Router;
class ShapeLog;

struct ShapeServiceOptions {
    // How long a live request waits for a change, and how long a live event stream stays open.
    std::chrono::milliseconds liveHold{20000};
    // Operations per catch-up page.
    std::size_t pageSize = 5000;
};

// The shape service at "/api/electric/shape": catch-up pages addressed by offsets, live requests,
// live event streams, a handle per shape instance, and must-refetch once a table is reset.
void addShapeRoutes(Router& router, ShapeLog& log, ShapeServiceOptions options);

} // namespace keldra::devserver
