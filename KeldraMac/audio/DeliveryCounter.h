#pragma once

#include <cstdint>
#include <mutex>

namespace keldra {

// PCM blocks handed to the chunk processor whose results have not yet been delivered on the main
// thread; the stop waits while it is above 0. Shared by audio threads, the processor's queue and
// the main thread.
class DeliveryCounter {
public:
    void increment();
    // Never below 0: a late delivery after a reset must not leave the count owing.
    void decrement();
    std::int64_t count() const;

private:
    mutable std::mutex lock_;
    std::int64_t count_ = 0;
};

} // namespace keldra
