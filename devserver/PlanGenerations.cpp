/*
 * Plays out scripted plan writing for tasks, one step per call instead of by a clock. The POST
 * route checks the task and puts a run into runs_, and from then on the run moves only when
 * advance() is called. A step reports progress on the task row through setStatus, or builds the
 * whole plan from the title in writePlan, or ends the run. A mutex guards the run table and the
 * script chosen for the next run, and it stays held while the rows are written.
 */
#include "devserver/PlanGenerations.h"

#include "devserver/AssetShapeData.h"
#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/TaskPlanRows.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// The percentage in step() counts on there being three of these: they report 25, 50 and 75. A
// fourth would report 100 before the plan is written.
const char* const phases[] = {"Reading the conversation", "Choosing the steps", "Writing the prompts"};

// The same plan for the same title: three steps from research to review.
ordered_json generatedBody(const std::string& taskId, const std::string& title, const std::string& now)
{
    const ordered_json steps = ordered_json::array({
        {{"id", "step-1"}, {"type", "analysis"}, {"title", "Gather what is known about " + title},
         {"description", "Collect the notes, mail and decisions that bear on " + title + "."}, {"isRecommended", true}},
        {{"id", "step-2"}, {"type", "brief"}, {"title", "Write a brief for " + title},
         {"description", "Put the goal, the open questions and the owners on one page."}, {"isRecommended", false}},
        {{"id", "step-3"}, {"type", "review"}, {"title", "Review it with the team"},
         {"description", "Share the brief and fold in the answers before the next meeting."}, {"isRecommended", false}},
    });
    // Keyed by step id, so each entry of "actions" finds its prompt under the same id, such as
    // "step-2".
    ordered_json prompts = ordered_json::object();
    for (const auto& step : steps) {
        prompts[step["id"].get<std::string>()] = {
            {"actionId", step["id"]}, {"agentTarget", step["type"]},
            {"prompt", {{"instruction", step["description"]}, {"contextPoints", ordered_json::array()},
                        {"delegates", ordered_json::array()}, {"outputRequirements", {"One page", "Owners named"}}}},
            {"rawPromptText", step["description"]}};
    }
    return {{"taskId", taskId}, {"generatedAt", now}, {"actions", steps}, {"actionPrompts", prompts}};
}

// The text that writePlan puts under the plan's "header", where it also adds the title.
ordered_json generatedContent(const std::string& title)
{
    return {{"context", "The team agreed that " + title + " comes next and asked for a plan."},
            {"importance", "Everyone waits on it before the next step can start."},
            {"costOfInaction", "The work stalls and the decisions are made again later."}};
}

} // namespace

bool PlanGenerations::start(const std::string& userId, const std::string& taskId, const std::string& title)
{
    const std::lock_guard lock(mutex_);
    // Runs are keyed by task id alone. A finished run is erased by advance(), so the same task can
    // then be started again.
    if (runs_.contains(taskId))
        return false;
    // The exchange takes the chosen script and puts the usual one back, so a script serves a
    // single run. It comes after the check above, so a refused start does not use the script up.
    runs_[taskId] = Run{userId, title, std::exchange(next_, Script::usual), 0};
    return true;
}

// Sets the course of the next run to start; runs already in the table keep the script they began
// with.
void PlanGenerations::script(Script script)
{
    const std::lock_guard lock(mutex_);
    next_ = script;
}

std::size_t PlanGenerations::advance()
{
    const std::lock_guard lock(mutex_);
    // Counted before the runs move, so the answer includes those that end in this very call; 0
    // means there was nothing to move.
    const std::size_t running = runs_.size();
    for (auto run = runs_.begin(); run != runs_.end();)
        run = step(run->first, run->second) ? runs_.erase(run) : std::next(run);
    return running;
}

// Runs with mutex_ held by advance(). The mutex is not recursive, so nothing called from here may
// come back into start(), script() or advance().
bool PlanGenerations::step(const std::string& taskId, Run& run)
{
    // The number of this step, from 0. A usual run reports phases at 0, 1 and 2, then writes the
    // plan and ends at 3, its fourth advance().
    const int at = run.step++;
    if (run.script == Script::failedWithoutTranscript) {
        setStatus(run.userId, taskId, "failed", ordered_json{{"error", "This task has no associated transcript"}}.dump());
        return true;
    }
    constexpr int phaseCount = int(std::size(phases));
    if (at < phaseCount) {
        setStatus(run.userId, taskId, "processing", ordered_json{{"phase", phases[at]}, {"pct", (at + 1) * 25}}.dump());
        return false;
    }
    // Here "done" goes out at step 3 and the plan row at step 4, so between two advances a reader
    // sees a finished task without its plan.
    if (run.script == Script::doneBeforeRow) {
        if (at == phaseCount) {
            setStatus(run.userId, taskId, "done", "{}");
            return false;
        }
        writePlan(taskId, run);
        return true;
    }
    // The row goes first, so whoever sees "done" in a usual run already finds the plan.
    writePlan(taskId, run);
    setStatus(run.userId, taskId, "done", "{}");
    return true;
}

void PlanGenerations::setStatus(const std::string& userId, const std::string& taskId, const std::string& status,
                                const std::string& progress)
{
    // The progress is JSON kept as text, hence the dump() in the callers; the "{}" sent with
    // "done" clears the last phase.
    shapes_.update(userId, "Task", {{"id", taskId}, {"processingStatus", status}, {"progress", progress},
                                    {"updatedAt", internetNow()}});
}

void PlanGenerations::writePlan(const std::string& taskId, const Run& run)
{
    ordered_json plan = generatedBody(taskId, run.title, internetNow());
    plan["header"] = generatedContent(run.title);
    plan["header"]["title"] = run.title;
    // Set as empty objects, because a default ordered_json would be written as null.
    plan["actionAssets"] = ordered_json::object();
    plan["stepEdits"] = ordered_json::object();
    writePlanRow(shapes_, run.userId, plan);
}

void addPlanGenerationRoutes(Router& router, ShapeLog& shapes, PlanGenerations& generations)
{
    // The handler keeps references, so the shape log and the generations must outlive the router.
    router.add("POST", "/api/private/mobile/tasks/{id}/plan", true, [&shapes, &generations](const RouteRequest& request) {
        const std::string& id = request.params.at("id");
        const auto task = liveShapeRow(shapes, request.userId, "Task", id, {"id", "name", "deletedAt"});
        // A task whose "deletedAt" holds a value counts as missing. The check stands before
        // start(), so no run begins for it.
        if (!task || (task->count("deletedAt") && task->at("deletedAt")))
            return errorReply(404, "Not found", "NOT_FOUND");
        // The name may be absent or hold no value; either way the plan is written with an empty
        // title.
        const std::string title = task->count("name") ? task->at("name").value_or("") : "";
        if (!generations.start(request.userId, id, title))
            return errorReply(409, "A plan is already being written for this task", "ALREADY_RUNNING");
        return jsonReply(202, ordered_json{{"started", true}});
    });
}

} // namespace keldra::devserver
