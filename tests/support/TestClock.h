#pragma once

#include "core/Clock.h"

namespace keldra::test {

// A clock that moves only when the test says so.
class TestClock final : public Clock {
public:
    explicit TestClock(Timestamp start = Timestamp{std::chrono::seconds(1'750'000'000)}) : now_(start) {}

    Timestamp now() const override { return now_; }
    std::chrono::steady_clock::time_point monotonicNow() const override
    {
        return std::chrono::steady_clock::time_point{now_.time_since_epoch()};
    }
    void advance(std::chrono::microseconds by) { now_ += by; }
    void set(Timestamp instant) { now_ = instant; }

private:
    Timestamp now_;
};

} // namespace keldra::test
