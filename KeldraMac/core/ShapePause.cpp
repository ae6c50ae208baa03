#include "core/ShapePause.h"

#include <sandcell/NextTimeout.h>

#include <QTimer>

namespace keldra {

QCoro::Task<void> pauseOnTimer(std::chrono::milliseconds duration, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(duration);
    // Queued: a stop requested inside some other code's call must not resume this coroutine there.
    std::stop_callback wake(stop, [&timer] {
        QMetaObject::invokeMethod(&timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    auto timeout = sandcell::NextTimeout(&timer);
    timer.start();
    co_await timeout;
}

} // namespace keldra
