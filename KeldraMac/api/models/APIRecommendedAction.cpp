/*
 * Decodes a recommended action, insisting only on its id and title. The remaining members are read
 * leniently, some with a fallback text and others left absent, so an incomplete action can still
 * be shown.
 */
#include "APIRecommendedAction.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
// Names the decoded type in each read below.
constexpr const char* recommendedActionOwner = "APIRecommendedAction";
}

void from_json(const json::Json& j, APIRecommendedAction& action)
{
    action.id = SafeDecode::required<QString>(j, "id", recommendedActionOwner);
    action.title = SafeDecode::required<QString>(j, "title", recommendedActionOwner);
    // An action that does not state its kind counts as "generated".
    action.kind =
        SafeDecode::optional<QString>(j, "kind", recommendedActionOwner).value_or(QStringLiteral("generated"));
    action.rationale = SafeDecode::optional<QString>(j, "rationale", recommendedActionOwner).value_or(QString());
    // An absent Thread id becomes an empty text, while an absent memory or task id stays absent;
    // test each accordingly.
    action.threadId = SafeDecode::optional<QString>(j, "threadId", recommendedActionOwner).value_or(QString());
    action.memoryId = SafeDecode::optional<QString>(j, "memoryId", recommendedActionOwner);
    action.taskId = SafeDecode::optional<QString>(j, "taskId", recommendedActionOwner);
    action.status = SafeDecode::optional<QString>(j, "status", recommendedActionOwner);
    action.priority = SafeDecode::optional<QString>(j, "priority", recommendedActionOwner);
    // Decoded to a time value, unlike the status and priority, which stay text.
    action.dueDate = SafeDecode::optional<Timestamp>(j, "dueDate", recommendedActionOwner);
    action.role = SafeDecode::optional<QString>(j, "role", recommendedActionOwner);
    action.capabilityId = SafeDecode::optional<QString>(j, "capabilityId", recommendedActionOwner);
    // One bad pattern empties the list, silently: the patterns only explain the action.
    action.appliedPatterns = SafeDecode::tolerant<std::vector<APIAppliedPattern>>(j, "appliedPatterns").value_or(
        std::vector<APIAppliedPattern>{});
}

} // namespace keldra
