/*
 * Builds assets, plans, tasks and instants for the work tests, with defaults that a test overrides
 * where it cares. The dates are counted from one fixed instant, so results do not depend on the
 * system clock.
 */
#pragma once

#include "work/WorkAsset.h"
#include "work/WorkListItem.h"
#include "work/WorkTask.h"

#include <chrono>

namespace keldra::test {

using namespace std::chrono_literals;

// The task most cases are about.
inline const QString t1 = QStringLiteral("t1");

// A fixed instant the work tests judge by.
inline Timestamp workNow()
{
    return Timestamp(std::chrono::sys_days(std::chrono::year(2026) / 6 / 15).time_since_epoch());
}

// Without a date of its own the asset is one hour older than workNow.
inline WorkAsset workAsset(const QString& id, const QString& type = QStringLiteral("memo"),
                           std::optional<QString> taskId = std::nullopt, Timestamp updatedAt = workNow() - 1h)
{
    WorkAsset asset;
    asset.id = id;
    asset.assetType = type;
    asset.title = QStringLiteral("Title ") + id;
    asset.taskId = std::move(taskId);
    asset.updatedAt = updatedAt;
    return asset;
}

// An engaged plan was engaged two hours before workNow; otherwise its summary stays absent, not
// empty.
inline WorkAsset workPlan(const QString& id, const QString& taskId, qint64 steps = 1, bool engaged = false)
{
    WorkAsset plan = workAsset(id, QStringLiteral("taskplan"), taskId);
    plan.planStepCount = steps;
    if (engaged)
        plan.workSummary = WorkSummary{.engagedAt = workNow() - 2h};
    return plan;
}

inline WorkAsset withDraftState(WorkAsset asset, const char* state)
{
    asset.draftState = QString::fromLatin1(state);
    return asset;
}

inline WorkTask workTask(const QString& id, const QString& status = QStringLiteral("todo"))
{
    WorkTask task;
    task.id = id;
    task.name = QStringLiteral("Task ") + id;
    task.status = status;
    return task;
}

// Keeps the order of the items, so a test can compare order as well as content.
inline std::vector<QString> rowIds(const std::vector<WorkListItem>& items)
{
    std::vector<QString> ids;
    for (const WorkListItem& item : items)
        ids.push_back(item.row.id);
    return ids;
}

} // namespace keldra::test
