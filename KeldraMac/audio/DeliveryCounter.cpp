/*
 * Keeps one mutex-guarded tally, so that changes and reads from different threads don't race each
 * other.
 */
#include "audio/DeliveryCounter.h"

namespace keldra {

void DeliveryCounter::increment()
{
    const std::lock_guard guard(lock_);
    ++count_;
}

void DeliveryCounter::decrement()
{
    const std::lock_guard guard(lock_);
    if (count_ > 0)
        --count_;
}

std::int64_t DeliveryCounter::count() const
{
    const std::lock_guard guard(lock_);
    return count_;
}

} // namespace keldra
