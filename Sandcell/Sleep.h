#pragma once

#include <QCoroTask>

#include <chrono>

namespace sandcell {

// Suspends the calling coroutine on its thread's event loop.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration);

} // namespace sandcell
