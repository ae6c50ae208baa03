#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <vector>

namespace keldra {

// One day of the user's activity.
struct DailyActivity {
    Timestamp date;
    qint64 count = 0;
    bool operator==(const DailyActivity&) const = default;
};

struct ProfileMilestone {
    QString id;
    QString icon;
    QString label;
    bool isEarned = false;
    bool operator==(const ProfileMilestone&) const = default;
};

// The user's tasks by state; the three optional counts read as 0 when absent or null.
struct TaskStats {
    qint64 total = 0;
    qint64 completed = 0;
    qint64 inProgress = 0;
    qint64 todo = 0;
    qint64 cancelled = 0;
    bool operator==(const TaskStats&) const = default;
};

// The user's usage statistics as the backend computes them. Without "taskStats" the breakdown is
// made from "tasksCompleted" alone.
struct UserStatsResponse {
    double consistencyScore = 0;
    qint64 dayStreak = 0;
    double timeSavedHours = 0;
    std::vector<DailyActivity> activityHistory;
    qint64 activeDaysCount = 0;
    qint64 draftsCreated = 0;
    qint64 tasksCompleted = 0;
    qint64 memoriesSaved = 0;
    std::vector<ProfileMilestone> milestones;
    Timestamp memberSince;
    QString planName;
    TaskStats taskStats;
    bool operator==(const UserStatsResponse&) const = default;
};

void from_json(const json::Json& j, DailyActivity& activity);
void from_json(const json::Json& j, ProfileMilestone& milestone);
void from_json(const json::Json& j, TaskStats& stats);
void from_json(const json::Json& j, UserStatsResponse& stats);

} // namespace keldra
