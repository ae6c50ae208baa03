#pragma once

// Shared pieces of the wire records' own decoders.

#include "core/Timestamp.h"

namespace keldra {

class Clock;

namespace wire_record {

// The instant that replaces a date a reply leaves out or garbles: the time of decoding.
Timestamp decodingTime();

// While alive, decodingTime() on this thread asks the given clock instead of the system's.
class DecodingClockOverride {
public:
    explicit DecodingClockOverride(const Clock& clock);
    ~DecodingClockOverride();
    DecodingClockOverride(const DecodingClockOverride&) = delete;
    DecodingClockOverride& operator=(const DecodingClockOverride&) = delete;

private:
    const Clock* previous_;
};

} // namespace wire_record
} // namespace keldra
