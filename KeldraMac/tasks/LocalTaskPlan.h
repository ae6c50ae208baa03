#pragma once

#include "api/models/TaskPlan.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace SQLite {
class Database;
}

namespace keldra {

// The header texts of a plan row's content column. A key may be missing or null; one that holds
// anything but a string makes the whole object unreadable.
struct ContentFields {
    std::optional<QString> context;
    std::optional<QString> importance;
    std::optional<QString> costOfInaction;

    bool operator==(const ContentFields&) const = default;
};

void from_json(const json::Json& j, ContentFields& fields);

// The plan a task's plan row holds: its body from the data column (an object, or a string holding
// one), its header from content, title and summary. Never fails: each part that cannot be read is
// printed or reported and takes its default.
TaskPlan decodePlan(const QString& taskId, const QString& title, const std::optional<QString>& summary,
                    const std::optional<QString>& content, const QString& data);

// The task's live plan row, the latest by update time when sync left several (then the highest
// id), decoded. None without a row or without data. Throws the database's errors.
std::optional<TaskPlan> fetchLocalTaskPlan(SQLite::Database& db, const QString& taskId);

} // namespace keldra
