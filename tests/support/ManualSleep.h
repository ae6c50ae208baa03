#pragma once

#include "support/RunTask.h"

#include <sandcell/NextTimeout.h>

#include <QCoroTask>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace keldra::test {

// Time for code that sleeps through an injected function: its sleeps end only when the test moves
// this time past their end.
class ManualSleep {
public:
    std::chrono::milliseconds now{0};

    // Moves the time and lets every sleep that ends by then resume before returning.
    void advance(std::chrono::milliseconds by)
    {
        now += by;
        std::vector<std::shared_ptr<Sleep>> due;
        std::erase_if(pending_, [&](const std::shared_ptr<Sleep>& sleep) {
            if (sleep->end > now)
                return false;
            due.push_back(sleep);
            return true;
        });
        for (const auto& sleep : due)
            sleep->gate.start(0);
        waitUntil([&] { return std::all_of(due.begin(), due.end(), [](const auto& sleep) { return sleep->ended; }); });
    }

    // A sleep that follows this time.
    auto sleeper()
    {
        return [this](std::chrono::milliseconds duration) {
            auto sleep = std::make_shared<Sleep>();
            sleep->end = now + duration;
            sleep->gate.setSingleShot(true);
            pending_.push_back(sleep);
            return wait(sleep);
        };
    }

private:
    struct Sleep {
        std::chrono::milliseconds end{0};
        QTimer gate;
        bool ended = false;
    };

    static QCoro::Task<void> wait(std::shared_ptr<Sleep> sleep)
    {
        co_await sandcell::NextTimeout(&sleep->gate);
        sleep->ended = true;
    }

    std::vector<std::shared_ptr<Sleep>> pending_;
};

} // namespace keldra::test
