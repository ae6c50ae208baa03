/*
 * Reads a task's plan row from the database and turns it into a TaskPlan. fetchLocalTaskPlan picks
 * the row and passes its columns to decodePlan, which takes the body from data and the header from
 * content, title and summary. The two halves are read independently, so an unreadable body still
 * leaves a header, and unreadable content still leaves the body.
 */
#include "tasks/LocalTaskPlan.h"

#include "api/models/SafeDecode.h"
#include "core/Console.h"
#include "core/JsonCoder.h"
#include "storage/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

void printPlan(const QString& line)
{
    printLine(lcApp, QtInfoMsg, QStringLiteral("[TaskPlanVM] decodePlan — ") + line);
}

// The body; a body stored as a JSON string holding the object is read through once more.
json::Json planBody(const QByteArray& data)
{
    // With exceptions turned off, bad text yields a discarded value, which is neither a string nor
    // an object and so ends up in decodePlan's non-object branch.
    json::Json body = json::Json::parse(data.begin(), data.end(), nullptr, false);
    // The new value is fully parsed before it replaces the string it was read from. A string
    // inside a string stays a string and is rejected by decodePlan.
    if (body.is_string())
        body = json::Json::parse(body.get_ref<const std::string&>(), nullptr, false);
    return body;
}

std::optional<QString> stringMember(const json::Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

// A member decoded on its own, so that one bad part leaves the others.
const json::Json* member(const json::Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !(it->is_array() || it->is_object()))
        return nullptr;
    // Points into the body, so it is valid only while the body lives.
    return &*it;
}

void readBody(TaskPlan& plan, const json::Json& body)
{
    // The id set by decodePlan stays unless the body holds a string: a taskId of 7 or null leaves
    // it alone.
    if (auto taskId = stringMember(body, "taskId"))
        plan.taskId = std::move(*taskId);
    plan.generatedAt = stringMember(body, "generatedAt").value_or(QString());
    if (const json::Json* actions = member(body, "actions"))
        plan.actions = SafeDecode::decodeJsonArray<TaskPlanAction>(*actions, QStringLiteral("TaskPlanVM.decodePlan.actions"));
    if (const json::Json* prompts = member(body, "actionPrompts"))
        plan.actionPrompts = SafeDecode::decodeJson<std::map<QString, TaskActionPrompt>>(
            *prompts, QStringLiteral("TaskPlanVM.decodePlan.actionPrompts"));
    if (const json::Json* edits = member(body, "stepEdits"))
        plan.stepEdits = SafeDecode::decodeJson<std::map<QString, PlanStepEdits>>(
            *edits, QStringLiteral("TaskPlanVM.decodePlan.stepEdits"));
}

TaskPlanHeader planHeader(const QString& taskId, const QString& title, const std::optional<QString>& summary,
                          const std::optional<QString>& content)
{
    TaskPlanHeader header{title, summary.value_or(QString()), QString(), std::nullopt};
    if (!content) {
        printPlan(QStringLiteral("content empty for task %1; using summary fallback").arg(taskId));
        return header;
    }
    const auto fields = SafeDecode::decode<ContentFields>(content->toUtf8(), QStringLiteral("TaskPlanVM.content"));
    if (!fields)
        return header;
    // An empty context counts as missing, so what the header took from the summary stays.
    if (fields->context && !fields->context->isEmpty())
        header.context = *fields->context;
    header.importance = fields->importance.value_or(QString());
    header.costOfInaction = fields->costOfInaction;
    return header;
}

} // namespace

// nlohmann/json finds this function by argument-dependent lookup, so it has to stay in the
// namespace of ContentFields.
void from_json(const json::Json& j, ContentFields& fields)
{
    SafeDecode::requireObject(j);
    fields.context = json::optional<QString>(j, "context");
    fields.importance = json::optional<QString>(j, "importance");
    fields.costOfInaction = json::optional<QString>(j, "costOfInaction");
}

TaskPlan decodePlan(const QString& taskId, const QString& title, const std::optional<QString>& summary,
                    const std::optional<QString>& content, const QString& data)
{
    TaskPlan plan;
    plan.taskId = taskId;
    const QByteArray bytes = data.toUtf8();
    const json::Json body = planBody(bytes);
    if (body.is_object()) {
        readBody(plan, body);
    } else {
        printPlan(QStringLiteral("data JSON is not an object for task %1; preview=%2")
                      .arg(taskId, SafeDecode::utf8Preview(bytes, 200).value_or(QString())));
    }
    plan.header = planHeader(taskId, title, summary, content);
    return plan;
}

std::optional<TaskPlan> fetchLocalTaskPlan(SQLite::Database& db, const QString& taskId)
{
    SQLite::Statement select(db, "    SELECT id, title, summary, content, data FROM asset\n"
                                 "    WHERE taskId = ? AND assetType = 'taskplan' AND deletedAt IS NULL\n"
                                 "    ORDER BY updatedAt DESC, id DESC LIMIT 1");
    // SQLiteCpp's bind copies the text, which this temporary string needs; bindNoCopy would keep a
    // pointer to it.
    select.bind(1, taskId.toStdString());
    if (!select.executeStep())
        return std::nullopt;
    const RowReader row(select);
    const std::optional<QString> data = row.optionalText("data");
    // Only the latest row is looked at: when its data is null or empty the result is none, even if
    // an older row has data.
    if (!data || data->isEmpty())
        return std::nullopt;
    return decodePlan(taskId, row.optionalText("title").value_or(QString()), row.optionalText("summary"),
                      row.optionalText("content"), *data);
}

} // namespace keldra
