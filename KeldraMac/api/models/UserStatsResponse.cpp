/*
 * Decodes the statistics reply in layers: the overload for the whole reply asks for typed members,
 * and its two lists and the optional breakdown are read by the overloads for one day, one
 * milestone and the task counts. Members read as required have no fallback here.
 */
#include "api/models/UserStatsResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, DailyActivity& activity)
{
    activity.date = json::required<Timestamp>(j, "date");
    activity.count = json::required<qint64>(j, "count");
}

void from_json(const json::Json& j, ProfileMilestone& milestone)
{
    milestone.id = json::required<QString>(j, "id");
    milestone.icon = json::required<QString>(j, "icon");
    milestone.label = json::required<QString>(j, "label");
    milestone.isEarned = json::required<bool>(j, "isEarned");
}

void from_json(const json::Json& j, TaskStats& stats)
{
    // Only the total and the completed count must be sent once a breakdown is present; the other
    // states may be left out.
    stats.total = json::required<qint64>(j, "total");
    stats.completed = json::required<qint64>(j, "completed");
    stats.inProgress = json::optional<qint64>(j, "inProgress").value_or(0);
    stats.todo = json::optional<qint64>(j, "todo").value_or(0);
    stats.cancelled = json::optional<qint64>(j, "cancelled").value_or(0);
}

void from_json(const json::Json& j, UserStatsResponse& stats)
{
    stats.consistencyScore = json::required<double>(j, "consistencyScore");
    stats.dayStreak = json::required<qint64>(j, "dayStreak");
    stats.timeSavedHours = json::required<double>(j, "timeSavedHours");
    stats.activityHistory = json::required<std::vector<DailyActivity>>(j, "activityHistory");
    stats.activeDaysCount = json::required<qint64>(j, "activeDaysCount");
    stats.draftsCreated = json::required<qint64>(j, "draftsCreated");
    stats.tasksCompleted = json::required<qint64>(j, "tasksCompleted");
    stats.memoriesSaved = json::required<qint64>(j, "memoriesSaved");
    stats.milestones = json::required<std::vector<ProfileMilestone>>(j, "milestones");
    stats.memberSince = json::required<Timestamp>(j, "memberSince");
    stats.planName = json::required<QString>(j, "planName");
    // The fallback reads tasksCompleted, so that member has to be decoded before this line. With
    // tasksCompleted at 12 it gives a total of 12, 12 completed and 0 in each other state.
    stats.taskStats = json::optional<TaskStats>(j, "taskStats")
                          .value_or(TaskStats{stats.tasksCompleted, stats.tasksCompleted, 0, 0, 0});
}

} // namespace keldra
