#include "work/WorkRunSweepTask.h"

#include "core/Clock.h"
#include "core/Detached.h"

namespace keldra {

WorkRunSweepTask::WorkRunSweepTask(Services services, std::function<bool()> hasActiveRuns, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , hasActiveRuns_(std::move(hasActiveRuns))
{
}

WorkRunSweepTask::~WorkRunSweepTask()
{
    stop();
}

void WorkRunSweepTask::start()
{
    stop();
    running_.emplace();
    detach(this, [this, stop = running_->get_token()](Bound bound) { return bound(run(stop)); },
           QStringLiteral("Work"));
}

void WorkRunSweepTask::startAfresh()
{
    throttle_ = {};
    start();
}

void WorkRunSweepTask::stop()
{
    if (running_)
        running_->request_stop();
    running_.reset();
}

QCoro::Task<void> WorkRunSweepTask::run(std::stop_token stop)
{
    const Bound bound(this);
    while (!stop.stop_requested()) {
        const bool hasActiveRuns = hasActiveRuns_();
        const std::shared_ptr<APIClient> api = services_.api ? services_.api() : nullptr;
        // A request a stopped task left out still counts: a second one beside it would be a sweep
        // the throttle never allowed.
        if (api && !sweeping_) {
            const Timestamp now = services_.clock->now();
            if (throttle_.shouldSweep(now, hasActiveRuns)) {
                // Set before sending: a failed request counts as a sweep.
                throttle_.lastSweep = now;
                sweeping_ = true;
                co_await bound(sweepNotebookRuns(api));
                sweeping_ = false;
            }
        }
        if (!hasActiveRuns)
            co_return;
        const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(WorkRunSweepThrottle::interval);
        co_await bound(services_.sleep(pause, stop));
    }
}

} // namespace keldra
