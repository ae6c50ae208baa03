/*
 * Guards one pair of times with a single lock, held for each write and for the copy handed to the
 * reader.
 */
#include "audio/MicActivity.h"

namespace keldra {

void MicActivity::reset(double now)
{
    const std::lock_guard guard(lock_);
    reading_ = {now, std::nullopt};
}

void MicActivity::noteBuffer(double now, float level)
{
    const std::lock_guard guard(lock_);
    reading_.lastBufferAt = now;
    // A silent buffer moves only the buffer time.
    if (level > 0)
        reading_.lastSignalAt = now;
}

void MicActivity::setLastBufferAt(double now)
{
    const std::lock_guard guard(lock_);
    reading_.lastBufferAt = now;
}

MicActivity::Reading MicActivity::read() const
{
    const std::lock_guard guard(lock_);
    return reading_;
}

} // namespace keldra
