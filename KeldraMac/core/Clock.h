#pragma once

#include "Timestamp.h"

#include <chrono>

namespace keldra {

// Everything time-dependent asks a Clock, so tests can pin the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;
    virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;

    static const Clock& system();
};

} // namespace keldra
