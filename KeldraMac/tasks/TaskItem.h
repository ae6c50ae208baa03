#pragma once

#include "core/Timestamp.h"
#include "ui/Color.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace keldra {

struct TaskRecord;

enum class TaskPriority { high, medium, low, none };

namespace task_priority {
const std::array<TaskPriority, 4>& allCases();
QString toRaw(TaskPriority priority);
std::optional<TaskPriority> fromRaw(const QString& raw);
// A row's text: "high" and "urgent" in any case are high; anything else, or none, is none.
TaskPriority parse(const std::optional<QString>& text);
// What the row and the backend carry: the upper-case word, none for `none`.
std::optional<QString> serverText(TaskPriority priority);
Color color(TaskPriority priority);
} // namespace task_priority

enum class TaskCategory { product, finance, engineering, design, personal, research };

namespace task_category {
const std::array<TaskCategory, 6>& allCases();
QString toRaw(TaskCategory category);
std::optional<TaskCategory> fromRaw(const QString& raw);
// The first tag that names a category, compared in lower case; personal when none does.
TaskCategory from(const std::vector<QString>& tags);
} // namespace task_category

// A row's tags text as a JSON array of strings; anything else gives no tags, unreported.
std::vector<QString> decodeTaskTags(const std::optional<QString>& text);

// A task as the task list keeps it: made only from a synced row of the task table.
struct TaskItem {
    QString id;
    QString title;
    TaskPriority priority = TaskPriority::none;
    TaskCategory category = TaskCategory::personal;
    std::optional<Timestamp> dueDate;
    bool isCompleted = false;
    bool hasProgress = false;
    bool isFavorite = false;
    std::optional<QString> workspaceId;
    std::optional<QString> sourceMemoryId;
    std::optional<QString> sourceMemoryTitle;
    std::vector<QString> tags;

    static TaskItem fromRecord(const TaskRecord& record);

    bool operator==(const TaskItem&) const = default;
};

} // namespace keldra
