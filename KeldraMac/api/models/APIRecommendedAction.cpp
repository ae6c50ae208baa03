#include "APIRecommendedAction.h"

#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* owner = "APIRecommendedAction";
}

void from_json(const json::Json& j, APIRecommendedAction& action)
{
    action.id = SafeDecode::required<QString>(j, "id", owner);
    action.title = SafeDecode::required<QString>(j, "title", owner);
    action.kind = SafeDecode::optional<QString>(j, "kind", owner).value_or(QStringLiteral("generated"));
    action.rationale = SafeDecode::optional<QString>(j, "rationale", owner).value_or(QString());
    action.threadId = SafeDecode::optional<QString>(j, "threadId", owner).value_or(QString());
    action.memoryId = SafeDecode::optional<QString>(j, "memoryId", owner);
    action.taskId = SafeDecode::optional<QString>(j, "taskId", owner);
    action.status = SafeDecode::optional<QString>(j, "status", owner);
    action.priority = SafeDecode::optional<QString>(j, "priority", owner);
    action.dueDate = SafeDecode::optional<Timestamp>(j, "dueDate", owner);
    action.role = SafeDecode::optional<QString>(j, "role", owner);
    action.capabilityId = SafeDecode::optional<QString>(j, "capabilityId", owner);
    // One bad pattern empties the list, silently: the patterns only explain the action.
    action.appliedPatterns = SafeDecode::tolerant<std::vector<APIAppliedPattern>>(j, "appliedPatterns").value_or(
        std::vector<APIAppliedPattern>{});
}

} // namespace keldra
