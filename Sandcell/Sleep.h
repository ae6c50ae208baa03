#pragma once

#include <QCoroTask>

#include <chrono>
#include <stop_token>

namespace sandcell {

// Suspends the calling coroutine on its thread's event loop.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration);

// Time since boot on CLOCK_BOOTTIME, which keeps counting while the machine sleeps.
std::chrono::nanoseconds bootTime();
// Sleeps for the duration as the boot clock measures it, looking at the clock and the token every
// 100 ms (timers stop while the machine sleeps); ends early when the token stops.
QCoro::Task<void> sleepOnBootClock(std::chrono::milliseconds duration, std::stop_token stop);

} // namespace sandcell
