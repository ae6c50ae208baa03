#include "platform/BootClock.h"
#include "support/RunTask.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// A sleep whose step is far longer than the test would wait ends when its token stops, whether
// the stop comes from the sleeping thread's own loop or from another thread.
TEST(BootClockTest, AStopEndsTheSleepAtOnce)
{
    std::stop_source fromLoop;
    QTimer::singleShot(10ms, [&] { fromLoop.request_stop(); });
    EXPECT_NO_THROW(test::runTask(BootClock::sleep(1h, fromLoop.get_token(), 1h), 5s));

    std::stop_source fromThread;
    std::thread stopper([&] {
        std::this_thread::sleep_for(10ms);
        fromThread.request_stop();
    });
    EXPECT_NO_THROW(test::runTask(BootClock::sleep(1h, fromThread.get_token(), 1h), 5s));
    stopper.join();
}

} // namespace
} // namespace keldra
