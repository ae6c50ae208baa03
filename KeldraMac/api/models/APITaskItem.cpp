#include "APITaskItem.h"

#include "WireRecord.h"
#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "APITaskItem";
} // namespace

void from_json(const json::Json& j, APITaskItem& task)
{
    SafeDecode::requireObject(j);
    task.id = SafeDecode::required<QString>(j, "id", owner);
    task.title = SafeDecode::optional<QString>(j, "title", owner).value_or(QString());
    task.priority = SafeDecode::optional<QString>(j, "priority", owner);
    task.tags = SafeDecode::lossyArray<QString>(j, "tags", owner);
    task.dueDate = SafeDecode::optional<Timestamp>(j, "dueDate", owner);
    task.isCompleted = SafeDecode::optional<bool>(j, "isCompleted", owner).value_or(false);
    task.hasProgress = SafeDecode::optional<bool>(j, "hasProgress", owner).value_or(false);
    task.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", owner).value_or(false);
    task.status = SafeDecode::optional<QString>(j, "status", owner).value_or(QStringLiteral("unknown"));
    task.updatedAt = SafeDecode::optional<Timestamp>(j, "updatedAt", owner).value_or(wire_record::decodingTime());
    task.createdAt = SafeDecode::optional<Timestamp>(j, "createdAt", owner).value_or(wire_record::decodingTime());
    task.description = SafeDecode::optional<QString>(j, "description", owner);
    task.sourceMemoryId = SafeDecode::optional<QString>(j, "sourceMemoryId", owner);
    task.sourceMemoryTitle = SafeDecode::optional<QString>(j, "sourceMemoryTitle", owner);
}

void to_json(json::Json& j, const APITaskItem& task)
{
    j = json::Json::object();
    json::put(j, "id", task.id);
    json::put(j, "title", task.title);
    json::put(j, "priority", task.priority);
    json::put(j, "tags", task.tags);
    json::put(j, "dueDate", task.dueDate);
    json::put(j, "isCompleted", task.isCompleted);
    json::put(j, "hasProgress", task.hasProgress);
    json::put(j, "isFavorite", task.isFavorite);
    json::put(j, "status", task.status);
    json::put(j, "updatedAt", task.updatedAt);
    json::put(j, "createdAt", task.createdAt);
    json::put(j, "description", task.description);
    json::put(j, "sourceMemoryId", task.sourceMemoryId);
    json::put(j, "sourceMemoryTitle", task.sourceMemoryTitle);
}

} // namespace keldra
