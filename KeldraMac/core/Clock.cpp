/*
 * Supplies the real clock: wall time cut to microseconds, and a steady time that does not jump
 * when the system time is set.
 */
#include "Clock.h"

namespace keldra {

namespace {

class SystemClock final : public Clock {
public:
    Timestamp now() const override
    {
        return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    }
    std::chrono::steady_clock::time_point monotonicNow() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace keldra
