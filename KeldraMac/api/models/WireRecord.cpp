#include "WireRecord.h"

#include "core/Clock.h"
#include "core/JsonCoder.h"

namespace keldra::wire_record {

namespace {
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

void requireObject(const json::Json& j)
{
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
}

} // namespace keldra::wire_record
