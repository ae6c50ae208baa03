#include "APIThreadAction.h"

#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* owner = "APIThreadAction";
}

void from_json(const json::Json& j, APIThreadAction& action)
{
    action.taskId = SafeDecode::required<QString>(j, "taskId", owner);
    action.title = SafeDecode::optional<QString>(j, "title", owner).value_or(QString());
    action.description = SafeDecode::optional<QString>(j, "description", owner);
    action.status = SafeDecode::optional<QString>(j, "status", owner).value_or(QStringLiteral("TODO"));
    action.priority = SafeDecode::optional<QString>(j, "priority", owner);
    action.dueDate = SafeDecode::optional<Timestamp>(j, "dueDate", owner);
    action.updatedAt = SafeDecode::optional<Timestamp>(j, "updatedAt", owner);
    action.transcriptId = SafeDecode::required<QString>(j, "transcriptId", owner);
    action.recommendation = SafeDecode::optional<APIThreadActionRecommendation>(j, "recommendation", owner);
}

} // namespace keldra
