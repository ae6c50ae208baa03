#include "TaskPlan.h"

#include "api/models/SafeDecode.h"
#include "core/Console.h"
#include "logging/RemoteLog.h"

#include <QThreadPool>
#include <QUuid>

namespace keldra {

namespace {

constexpr char planOwner[] = "TaskPlan";
constexpr char actionOwner[] = "TaskPlanAction";

void logRemotely(const QString& message)
{
    if (auto remote = RemoteLog::current()) {
        QThreadPool::globalInstance()->start([remote = std::move(remote), message] {
            remote->log(RemoteLog::Level::error, message, QStringLiteral("SafeDecode"), std::nullopt);
        });
    }
}

// One prompt of the entry-by-entry retry. The entry's JSON is not quoted in the report: prompts
// carry the user's own mail and documents.
std::optional<TaskActionPrompt> retriedPrompt(const std::string& key, const json::Json& entry)
{
    try {
        return json::JsonCoder<TaskActionPrompt>::decode(entry);
    } catch (const DecodingError& error) {
        SafeDecode::report(QStringLiteral("[SafeDecode] TaskPlan.actionPrompts[%1] — Failed to decode TaskActionPrompt: "
                                          "%2\nJSON preview: (withheld, %3 bytes)")
                               .arg(QString::fromStdString(key), error.description(),
                                    QString::number(json::serialize(entry).size())));
        return std::nullopt;
    }
}

std::optional<std::map<QString, TaskActionPrompt>> actionPrompts(const json::Json& plan)
{
    const auto it = plan.find("actionPrompts");
    if (it == plan.end() || it->is_null())
        return std::nullopt;
    try {
        return json::JsonCoder<std::map<QString, TaskActionPrompt>>::decode(*it);
    } catch (const DecodingError& error) {
        printLine(lcApi, QtWarningMsg,
                  QStringLiteral("[TaskPlan] actionPrompts whole-dict decode failed, trying entry-by-entry: ")
                  + error.description());
        logRemotely(QStringLiteral("[TaskPlan] actionPrompts dict decode failed: ") + error.description());
    }
    if (!it->is_object())
        return std::nullopt;
    std::map<QString, TaskActionPrompt> prompts;
    for (const auto& [key, entry] : it->items()) {
        if (auto prompt = retriedPrompt(key, entry))
            prompts.emplace(QString::fromStdString(key), std::move(*prompt));
    }
    if (prompts.empty())
        return std::nullopt;
    return prompts;
}

} // namespace

void from_json(const json::Json& j, TaskPlanHeader& header)
{
    header.title = json::required<QString>(j, "title");
    header.context = json::required<QString>(j, "context");
    header.importance = json::required<QString>(j, "importance");
    header.costOfInaction = json::optional<QString>(j, "costOfInaction");
}

void from_json(const json::Json& j, TaskPlanAction& action)
{
    action.id = SafeDecode::optional<QString>(j, "id", actionOwner)
                    .value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    action.type = SafeDecode::optional<TaskActionType>(j, "type", actionOwner).value_or(TaskActionType::brief);
    action.title = SafeDecode::optional<QString>(j, "title", actionOwner).value_or(QStringLiteral("Untitled action"));
    action.description = SafeDecode::optional<QString>(j, "description", actionOwner);
    action.isRecommended = SafeDecode::optional<bool>(j, "isRecommended", actionOwner);
}

void from_json(const json::Json& j, TaskPlan& plan)
{
    SafeDecode::requireObject(j);
    plan.taskId = SafeDecode::optional<QString>(j, "taskId", planOwner).value_or(QString());
    plan.generatedAt = SafeDecode::optional<QString>(j, "generatedAt", planOwner).value_or(QString());
    plan.header = SafeDecode::required<TaskPlanHeader>(j, "header", planOwner);
    plan.actions = SafeDecode::lossyArray<TaskPlanAction>(j, "actions", planOwner);
    plan.actionPrompts = actionPrompts(j);
    plan.actionAssets = SafeDecode::optional<std::map<QString, QString>>(j, "actionAssets", planOwner);
    plan.stepEdits = SafeDecode::optional<std::map<QString, PlanStepEdits>>(j, "stepEdits", planOwner);
}

} // namespace keldra
