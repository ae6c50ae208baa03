#include "platform/BootClock.h"

#include <QMetaObject>
#include <QTimer>

#include <QCoroTimer>

#include <algorithm>
#include <ctime>

namespace keldra::BootClock {

std::chrono::nanoseconds now()
{
    timespec time{};
    ::clock_gettime(CLOCK_BOOTTIME, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop, std::chrono::milliseconds step)
{
    const auto end = now() + duration;
    while (!stop.stop_requested()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now());
        if (left.count() <= 0)
            co_return;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::min(left, step));
        // A stop wakes the wait at once, from whichever thread asks for it: directly on the
        // timer's own thread, posted to it from another.
        const std::stop_callback wake(stop, [&timer] {
            QMetaObject::invokeMethod(&timer, [&timer] { timer.start(0); });
        });
        co_await timer;
    }
}

} // namespace keldra::BootClock
