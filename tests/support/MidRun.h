#pragma once

#include "support/RunTask.h"

#include <QtGlobal>

#include <algorithm>

namespace keldra::test {

// Follows a value while a run lasts (waiting for its end): whether it was ever seen strictly
// between the run's two ends.
template <typename Value, typename Running>
bool seenBetween(Value value, qreal from, qreal to, Running running)
{
    const qreal low = std::min(from, to);
    const qreal high = std::max(from, to);
    bool seen = false;
    const bool ended = waitUntil([&] {
        const qreal now = value();
        seen = seen || (now > low && now < high);
        return !running();
    });
    return ended && seen;
}

} // namespace keldra::test
