/*
 * Reads a Thread's task from JSON in one pass, where taskId and transcriptId can fail the record
 * and the other keys fall back.
 */
#include "APIThreadAction.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* threadActionOwner = "APIThreadAction";
}

void from_json(const json::Json& j, APIThreadAction& action)
{
    action.taskId = SafeDecode::required<QString>(j, "taskId", threadActionOwner);
    action.title = SafeDecode::optional<QString>(j, "title", threadActionOwner).value_or(QString());
    action.description = SafeDecode::optional<QString>(j, "description", threadActionOwner);
    action.status = SafeDecode::optional<QString>(j, "status", threadActionOwner).value_or(QStringLiteral("TODO"));
    action.priority = SafeDecode::optional<QString>(j, "priority", threadActionOwner);
    action.dueDate = SafeDecode::optional<Timestamp>(j, "dueDate", threadActionOwner);
    action.updatedAt = SafeDecode::optional<Timestamp>(j, "updatedAt", threadActionOwner);
    action.transcriptId = SafeDecode::required<QString>(j, "transcriptId", threadActionOwner);
    // The recommendation decodes strictly on its own, but it is read here as an optional member,
    // so a bad one is dropped and the action survives.
    action.recommendation = SafeDecode::optional<APIThreadActionRecommendation>(j, "recommendation", threadActionOwner);
}

} // namespace keldra
