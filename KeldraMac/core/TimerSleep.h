#pragma once

#include <QCoroTask>

#include <chrono>

namespace keldra {

// Sleeps on a single-shot timer of the calling thread's event loop: the default of the models
// whose tests hand them a sleep of their own.
QCoro::Task<void> timerSleep(std::chrono::milliseconds duration);

} // namespace keldra
