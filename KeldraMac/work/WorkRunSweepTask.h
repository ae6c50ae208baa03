#pragma once

#include "work/WorkRunSweep.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace keldra {

class Clock;

// The Work screen's notebook runs sweep. Each pass looks whether runs are active, sweeps when the
// throttle allows and the services are there, awaiting the request, and then ends, or pauses a
// minute while runs are active and looks again. The screen starts it when shown and afresh when
// whether runs are active changes, and stops it when hidden; the throttle outlives the restarts
// but not the screen being shown again.
class WorkRunSweepTask : public QObject {
    Q_OBJECT

public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    struct Services {
        // The client while the program's services are there, else none.
        std::function<std::shared_ptr<APIClient>()> api;
        const Clock* clock = nullptr;
        // The pause between passes, on a clock that keeps counting while the computer sleeps.
        Sleep sleep;
    };

    WorkRunSweepTask(Services services, std::function<bool()> hasActiveRuns, QObject* parent = nullptr);
    ~WorkRunSweepTask() override;

    // Stops a running task and starts a new one, whose first pass looks at once.
    void start();
    // As start, with the throttle as new: the first pass sweeps whenever the last sweep was.
    void startAfresh();
    void stop();

    const WorkRunSweepThrottle& throttle() const { return throttle_; }
    // A request is out; it may outlive the task that sent it.
    bool isSweeping() const { return sweeping_; }

private:
    QCoro::Task<void> run(std::stop_token stop);

    Services services_;
    std::function<bool()> hasActiveRuns_;
    WorkRunSweepThrottle throttle_;
    std::optional<std::stop_source> running_;
    bool sweeping_ = false;
};

} // namespace keldra
