#include "TaskPlan.h"

#include "api/models/AnyCodableValue.h"
#include "api/models/SafeDecode.h"
#include "core/Console.h"

#include <QUuid>

namespace keldra {

namespace {

constexpr char planOwner[] = "TaskPlan";
constexpr char actionOwner[] = "TaskPlanAction";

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
        SafeDecode::logRemotely(QStringLiteral("[TaskPlan] actionPrompts dict decode failed: ") + error.description());
    }
    if (!it->is_object())
        return std::nullopt;
    std::map<QString, TaskActionPrompt> prompts;
    for (const auto& [key, entry] : json::JsonCoder<std::map<QString, RawJSON>>::decode(*it)) {
        json::Json written;
        to_json(written, entry);
        const QString context = QStringLiteral("TaskPlan.actionPrompts[%1]").arg(key);
        if (auto prompt = SafeDecode::decode<TaskActionPrompt>(json::serialize(written), context))
            prompts.emplace(key, std::move(*prompt));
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
