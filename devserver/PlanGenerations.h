#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace keldra::devserver {

class ShapeLog;

// The task plans being written: each run reports its phases in the task row's progress, then
// writes the plan as the task's 'taskplan' asset row, which the plan route serves, then marks the
// task "done". Runs move one step per advance(). Thread-safe.
class PlanGenerations {
public:
    // How the next run goes: as usual; "done" reported before the plan row, which comes one step
    // late; or "failed" because the task has no transcript.
    enum class Script { usual, doneBeforeRow, failedWithoutTranscript };

    explicit PlanGenerations(ShapeLog& shapes) : shapes_(shapes) {}

    // False while a run for the task is going on.
    bool start(const std::string& userId, const std::string& taskId, const std::string& title);
    // Moves every run one step; answers how many were running.
    std::size_t advance();
    void script(Script script);

private:
    struct Run {
        std::string userId;
        std::string title;
        Script script = Script::usual;
        int step = 0;
    };

    // True when the run has ended.
    bool step(const std::string& taskId, Run& run);
    void writePlan(const std::string& taskId, const Run& run);
    void setStatus(const std::string& userId, const std::string& taskId, const std::string& status,
                   const std::string& progress);

    ShapeLog& shapes_;
    std::mutex mutex_;
    std::map<std::string, Run> runs_;
    Script next_ = Script::usual;
};

// POST ".../tasks/{id}/plan" starts a run (409 while one runs); the task must exist.
class Router;
void addPlanGenerationRoutes(Router& router, ShapeLog& shapes, PlanGenerations& generations);

} // namespace keldra::devserver
