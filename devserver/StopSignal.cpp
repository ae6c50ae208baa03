/*
 * Ends waits early through a flag that stays raised until reset(), so a wait begun after raise()
 * returns false at once too.
 */
#include "devserver/StopSignal.h"

namespace keldra::devserver {

bool StopSignal::waitFor(std::chrono::milliseconds duration)
{
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, duration, [this] { return raised_; });
}

void StopSignal::raise()
{
    {
        std::lock_guard lock(mutex_);
        raised_ = true;
    }
    changed_.notify_all();
}

void StopSignal::reset()
{
    std::lock_guard lock(mutex_);
    raised_ = false;
}

} // namespace keldra::devserver
