/*
 * Runs one actor in a detached coroutine that shares ownership of its task, then records the end
 * and notifies whoever asked.
 */
#include "sync/ShapeSyncTask.h"

#include "core/Detached.h"
#include "sync/ShapeSyncActor.h"

namespace keldra {

std::shared_ptr<ShapeSyncTask> ShapeSyncTask::start(std::shared_ptr<ShapeSyncActor> actor)
{
    auto task = std::make_shared<ShapeSyncTask>();
    task->actor_ = std::move(actor);
    detach(
        [task]() -> QCoro::Task<void> {
            const std::stop_token stop = task->stop_.get_token();
            co_await task->actor_->run(stop);
            task->finished_ = true;
            // finished_ is already true here, and the callback is moved out first.
            if (auto onFinished = std::exchange(task->onFinished_, {}))
                onFinished();
        },
        QStringLiteral("ShapeSync"));
    return task;
}

} // namespace keldra
