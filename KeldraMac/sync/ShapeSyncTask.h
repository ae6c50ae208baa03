#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace keldra {

class ShapeSyncActor;

// The task that runs one actor until it is cancelled. Cancelling asks the run to stop; the run
// returns soon after, once its current database write (if any) has finished.
class ShapeSyncTask {
public:
    static std::shared_ptr<ShapeSyncTask> start(std::shared_ptr<ShapeSyncActor> actor);

    void cancel() { stop_.request_stop(); }
    bool isCancelled() const { return stop_.stop_requested(); }
    bool isFinished() const { return finished_; }
    // Called once the run has returned.
    void setOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

private:
    std::shared_ptr<ShapeSyncActor> actor_;
    std::stop_source stop_;
    bool finished_ = false;
    std::function<void()> onFinished_;
};

} // namespace keldra
