/*
 * Tells decoders the time from a per-thread clock pointer, which nested overrides replace and put
 * back in reverse order.
 */
#include "WireRecord.h"

#include "core/Clock.h"

namespace keldra::wire_record {

namespace {
// Not owned; null means the system clock.
thread_local const Clock* decodingClock = nullptr;
}

Timestamp decodingTime()
{
    return (decodingClock ? *decodingClock : Clock::system()).now();
}

DecodingClockOverride::DecodingClockOverride(const Clock& clock) : previous_(decodingClock)
{
    decodingClock = &clock;
}

DecodingClockOverride::~DecodingClockOverride()
{
    decodingClock = previous_;
}

} // namespace keldra::wire_record
