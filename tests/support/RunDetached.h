#pragma once

#include "core/Detached.h"
#include "support/RunTask.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace keldra::test {

// Runs the work as a detached caller does: to its end, or to a bound await whose owner went
// meanwhile, which ends it there without a result. True when it ran to its end; the test fails when
// it does neither within the limit.
inline bool runDetachedToEnd(QCoro::Task<void> work, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    bool finished = false;
    bool ended = false;
    const auto awaiting = [](QCoro::Task<void> task, bool& finished, bool& ended) -> QCoro::Task<void> {
        const std::shared_ptr<void> ending(nullptr, [&ended](void*) { ended = true; });
        co_await std::move(task);
        finished = true;
    };
    detach([&] { return awaiting(std::move(work), finished, ended); }, QStringLiteral("test"));
    EXPECT_TRUE(waitUntil([&] { return ended; }, limit)) << "the work neither finished nor ended";
    return finished;
}

} // namespace keldra::test
