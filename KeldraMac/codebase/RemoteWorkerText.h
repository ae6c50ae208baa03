#pragma once

#include "api/models/CodebaseWorker.h"
#include "core/Timestamp.h"

#include <QString>

namespace keldra {

// The worker's last heartbeat, with or without fractions of a second; none when unreadable.
std::optional<Timestamp> lastHeartbeat(const CodebaseWorker& worker);

// A worker's line in the picker: its repository and branch, then why it is paused or when it was
// last seen.
QString workerStatusText(const CodebaseWorker& worker, Timestamp now);

} // namespace keldra
