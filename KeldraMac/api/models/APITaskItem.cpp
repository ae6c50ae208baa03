/*
 * Reads a task from JSON and writes it back under the same keys. After the id, a missing value
 * ends as an empty optional, an empty list or a fixed default. Reading and writing are therefore
 * not an exact round trip: a task that arrived without a status is written with "unknown".
 */
#include "APITaskItem.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char taskItemOwner[] = "APITaskItem";
} // namespace

void from_json(const json::Json& j, APITaskItem& task)
{
    // Runs before the first lookup, since the reads below are by key.
    SafeDecode::requireObject(j);
    task.id = SafeDecode::required<QString>(j, "id", taskItemOwner);
    task.title = SafeDecode::optional<QString>(j, "title", taskItemOwner).value_or(QString());
    task.priority = SafeDecode::optional<QString>(j, "priority", taskItemOwner);
    // The result is a plain vector, so missing tags and an empty list look the same afterwards.
    task.tags = SafeDecode::lossyArray<QString>(j, "tags", taskItemOwner);
    task.dueDate = SafeDecode::optional<Timestamp>(j, "dueDate", taskItemOwner);
    task.isCompleted = SafeDecode::optional<bool>(j, "isCompleted", taskItemOwner).value_or(false);
    task.hasProgress = SafeDecode::optional<bool>(j, "hasProgress", taskItemOwner).value_or(false);
    task.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", taskItemOwner).value_or(false);
    task.status = SafeDecode::optional<QString>(j, "status", taskItemOwner).value_or(QStringLiteral("unknown"));
    // Both times are plain Timestamps, so a missing one takes the decoding time; afterwards it
    // can't be told from a time the server sent.
    task.updatedAt =
        SafeDecode::optional<Timestamp>(j, "updatedAt", taskItemOwner).value_or(wire_record::decodingTime());
    task.createdAt =
        SafeDecode::optional<Timestamp>(j, "createdAt", taskItemOwner).value_or(wire_record::decodingTime());
    task.description = SafeDecode::optional<QString>(j, "description", taskItemOwner);
    task.sourceMemoryId = SafeDecode::optional<QString>(j, "sourceMemoryId", taskItemOwner);
    task.sourceMemoryTitle = SafeDecode::optional<QString>(j, "sourceMemoryTitle", taskItemOwner);
}

void to_json(json::Json& j, const APITaskItem& task)
{
    // Discards whatever j held before.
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
