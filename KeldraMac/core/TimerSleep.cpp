/*
 * Suspends the awaiting coroutine on a single-shot timer that lives in its own frame.
 */
#include "core/TimerSleep.h"

#include <QCoroTimer>
#include <QTimer>

namespace keldra {

QCoro::Task<void> timerSleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace keldra
