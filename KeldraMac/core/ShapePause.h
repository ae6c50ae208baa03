#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <stop_token>

namespace keldra {

// Waits for a duration on the monotonic clock, ending early (without error) when stop is requested.
// Tests inject their own to observe pauses without waiting.
using ShapePause = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

QCoro::Task<void> pauseOnTimer(std::chrono::milliseconds duration, std::stop_token stop);

} // namespace keldra
