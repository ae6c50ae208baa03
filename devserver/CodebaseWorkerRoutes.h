#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;

// "/api/private/mobile/codebase/workers": the computers that write designs for the user, the same
// two for everyone: "Dana's desktop", ready on "main" and seen 90 seconds ago, and "Build box",
// paused because its checkout changed, seen two hours ago; listed oldest heartbeat first. `clock`
// is the server's (the system clock when empty).
void addCodebaseWorkerRoutes(Router& router, std::function<std::chrono::system_clock::time_point()> clock);

// The label of a listed worker; none for any other id.
std::optional<std::string> listedWorkerLabel(const std::string& workerId);

} // namespace keldra::devserver
