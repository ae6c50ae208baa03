#pragma once

#include "documents/MacWriterAutosaveController.h"

#include <QCoreApplication>

#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

namespace keldra::test {

// Waits that end only when the test moves the time on: each wait ends once the time passed since
// it began reaches its duration, or soon after it is stopped.
class ManualSleep {
public:
    using ms = std::chrono::milliseconds;

    ManualSleep() = default;
    ManualSleep(const ManualSleep&) = delete;
    ManualSleep& operator=(const ManualSleep&) = delete;
    // Stopped waits end here, while this object still exists.
    ~ManualSleep() { settle(); }

    MacWriterAutosaveController::Sleep sleep()
    {
        return [this](ms duration, std::stop_token stop) { return wait(duration, std::move(stop)); };
    }

    // The durations of the waits begun so far, in order.
    const std::vector<ms>& begun() const { return begun_; }
    std::size_t running() const { return waits_.size(); }

    void advance(ms by)
    {
        now_ += by;
        settle();
        const auto waits = waits_;
        for (const auto& wait : waits) {
            if (wait->deadline <= now_)
                wait->end();
        }
        settle();
    }

    // Lets queued wake-ups and what they resume run.
    static void settle()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }

private:
    struct Wait {
        ms deadline{0};
        std::coroutine_handle<> handle;
        bool ended = false;

        void end()
        {
            if (ended || !handle)
                return;
            ended = true;
            handle.resume();
        }
    };

    struct Awaiter {
        std::shared_ptr<Wait> wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { wait->handle = handle; }
        void await_resume() const noexcept {}
    };

    QCoro::Task<void> wait(ms duration, std::stop_token stop)
    {
        begun_.push_back(duration);
        if (stop.stop_requested())
            co_return;
        auto wait = std::make_shared<Wait>();
        wait->deadline = now_ + duration;
        waits_.push_back(wait);
        // Queued, as a timer would be: a stop requested inside the controller must not resume
        // this wait in the middle of that call.
        std::stop_callback wake(stop, [wait] {
            QMetaObject::invokeMethod(qApp, [wait] { wait->end(); }, Qt::QueuedConnection);
        });
        Awaiter ended{wait};
        co_await ended;
        std::erase(waits_, wait);
    }

    ms now_{0};
    std::vector<ms> begun_;
    std::vector<std::shared_ptr<Wait>> waits_;
};

} // namespace keldra::test
