#pragma once

namespace keldra::devserver {

class Router;

// The worker calls of the command-line API that the codebase service makes through the program:
// "/api/private/cli/v1/workers" (register), ".../workers/{id}/claim", ".../heartbeat", ".../stop"
// and "/api/private/cli/v1/investigations/{id}/complete". Each needs the bearer token and the CLI
// media type in "Accept"; replies are wrapped in {"data": ...}. A newly registered worker finds one
// fixed question waiting for its first claim; later claims find none.
void addWorkerRoutes(Router& router);

} // namespace keldra::devserver
