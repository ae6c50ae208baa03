#pragma once

#include <QCoroTask>

#include <chrono>
#include <stop_token>

namespace keldra::BootClock {

// Time since boot on CLOCK_BOOTTIME, which keeps counting while the computer sleeps.
std::chrono::nanoseconds now();

// Sleeps for the duration as measured on the boot clock. Qt's timers stop while the computer
// sleeps, so the wait wakes at least once a step to look at the clock. Ends early when the token
// stops.
QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop = {},
                        std::chrono::milliseconds step = std::chrono::seconds(1));

} // namespace keldra::BootClock
