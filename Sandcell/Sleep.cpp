/*
 * Provides coroutine sleeps that leave the event loop running: one on a plain timer, and one built
 * from short timer sleeps that measures its deadline on the boot clock.
 */
#include "Sleep.h"

#include <QCoroTimer>
#include <QTimer>

#include <algorithm>

#include <time.h>

namespace sandcell {

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

std::chrono::nanoseconds bootTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

QCoro::Task<void> sleepOnBootClock(std::chrono::milliseconds duration, std::stop_token stop)
{
    constexpr std::chrono::nanoseconds slice = std::chrono::milliseconds(100);
    const std::chrono::nanoseconds deadline = bootTime() + duration;
    // 250 ms takes slices of about 100, 100 and 50 ms. Rounding up keeps a remainder under 1 ms
    // from becoming a zero timer that spins.
    for (std::chrono::nanoseconds now = bootTime(); now < deadline && !stop.stop_requested(); now = bootTime())
        co_await sleepFor(std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline - now, slice)));
}

} // namespace sandcell
