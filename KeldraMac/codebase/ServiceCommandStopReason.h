#pragma once

namespace keldra {

// Why the codebase service is asked to stop.
enum class ServiceCommandStopReason { user, quit, signOut, accountChange, update, parentLost };

} // namespace keldra
