#include "core/Detached.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace keldra {
namespace {

QCoro::Task<void> pause()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
}

TEST(DetachedTest, WorkRunsOnPastItsStarterAndItsErrorsAreLogged)
{
    test::OutputCapture output;
    bool finished = false;
    {
        int step = 0;
        detach(
            [&finished, step]() mutable -> QCoro::Task<void> {
                co_await pause();
                ++step;
                finished = step == 1;
            },
            "Test");
    }
    detach(
        []() -> QCoro::Task<void> {
            co_await pause();
            throw std::runtime_error("broken");
        },
        "Test");
    ASSERT_TRUE(test::waitUntil([&] { return finished && !output.linesStartingWith("[Test] ").isEmpty(); }));
    EXPECT_EQ(output.linesStartingWith("[Test] ").value(0), "[Test] A background task failed: broken");
}

} // namespace
} // namespace keldra
