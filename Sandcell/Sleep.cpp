#include "Sleep.h"

#include <QCoroTimer>
#include <QTimer>

namespace sandcell {

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace sandcell
