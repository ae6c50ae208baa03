#include "tasks/LocalTaskPlan.h"

#include "api/models/SafeDecode.h"
#include "core/JsonCoder.h"
#include "storage/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

constexpr char localPlanOwner[] = "LocalTaskPlan";

// The plan body; a body stored as a JSON string holding the object is read through once more.
json::Json localPlanBody(const QString& data)
{
    json::Json body = json::Json::parse(data.toStdString(), nullptr, false);
    if (body.is_string())
        body = json::Json::parse(body.get<std::string>(), nullptr, false);
    return body;
}

} // namespace

std::optional<TaskPlan> fetchLocalTaskPlan(SQLite::Database& db, const QString& taskId)
{
    SQLite::Statement select(db, "    SELECT id, title, summary, content, data FROM asset\n"
                                 "    WHERE taskId = ? AND assetType = 'taskplan' AND deletedAt IS NULL LIMIT 1");
    select.bind(1, taskId.toStdString());
    if (!select.executeStep())
        return std::nullopt;
    const RowReader row(select);
    const std::optional<QString> data = row.optionalText("data");
    if (!data || data->isEmpty())
        return std::nullopt;

    TaskPlan plan;
    plan.taskId = taskId;
    plan.header.title = row.optionalText("title").value_or(QString());
    plan.header.context = row.optionalText("summary").value_or(QString());
    const json::Json body = localPlanBody(*data);
    if (!body.is_object())
        return plan;
    plan.taskId = SafeDecode::optional<QString>(body, "taskId", localPlanOwner).value_or(taskId);
    plan.generatedAt = SafeDecode::optional<QString>(body, "generatedAt", localPlanOwner).value_or(QString());
    plan.actions = SafeDecode::lossyArray<TaskPlanAction>(body, "actions", localPlanOwner);
    return plan;
}

} // namespace keldra
