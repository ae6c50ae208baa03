#pragma once

#include "api/models/TaskPlan.h"

#include <QString>

#include <optional>

namespace SQLite {
class Database;
}

namespace keldra {

// The task's plan as the local asset table holds it: the first live 'taskplan' asset of the task,
// its body read from the row's data and its title from the row's title. None when there is no such
// row or it holds no data; a body that is not an object gives a plan without actions. Throws the
// database's errors.
std::optional<TaskPlan> fetchLocalTaskPlan(SQLite::Database& db, const QString& taskId);

} // namespace keldra
