/*
 * Reads a memory's full detail from JSON and writes it back. Reading goes through SafeDecode,
 * requires only the id, and fills gaps with defaults so that a sparse reply still gives a usable
 * memory. Writing uses the plain json helpers and stores those defaults like real values.
 */
#include "MemoryDetailResponse.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char memoryDetailResponseOwner[] = "MemoryDetailResponse";
} // namespace

void from_json(const json::Json& j, MemoryDetailResponse& memory)
{
    // Comes first, as every lookup below expects members of an object.
    SafeDecode::requireObject(j);
    memory.id = SafeDecode::required<QString>(j, "id", memoryDetailResponseOwner);
    memory.title = SafeDecode::optional<QString>(j, "title", memoryDetailResponseOwner).value_or(QString());
    // A memory without an update time gets the one from decodingTime, so two readings of the same
    // JSON may differ here.
    memory.updatedAt = SafeDecode::optional<Timestamp>(j, "updatedAt", memoryDetailResponseOwner)
                           .value_or(wire_record::decodingTime());
    memory.durationSeconds = SafeDecode::optional<qint64>(j, "durationSeconds", memoryDetailResponseOwner);
    // Type and status fall back to the text "unknown" rather than to an empty one: {"id":"m1"}
    // gives an empty title, but "unknown" for both of these.
    memory.type =
        SafeDecode::optional<QString>(j, "type", memoryDetailResponseOwner).value_or(QStringLiteral("unknown"));
    memory.status =
        SafeDecode::optional<QString>(j, "status", memoryDetailResponseOwner).value_or(QStringLiteral("unknown"));
    memory.summary =
        SafeDecode::optional<MemorySummary>(j, "summary", memoryDetailResponseOwner).value_or(MemorySummary{});
    memory.tags = SafeDecode::lossyArray<QString>(j, "tags", memoryDetailResponseOwner);
    memory.relatedTopics = SafeDecode::tolerant<std::vector<QString>>(j, "relatedTopics");
    memory.transcript = SafeDecode::optional<MemoryTranscript>(j, "transcript", memoryDetailResponseOwner);
    memory.notes = SafeDecode::optional<QString>(j, "notes", memoryDetailResponseOwner);
    memory.tasks = SafeDecode::lossyArray<APITaskItem>(j, "tasks", memoryDetailResponseOwner);
    memory.captureType = SafeDecode::optional<QString>(j, "captureType", memoryDetailResponseOwner);
    memory.calendarEvent = SafeDecode::optional<MemoryCalendarEventInfo>(j, "calendarEvent", memoryDetailResponseOwner);
    memory.calendarSuggestions =
        SafeDecode::lossyArray<MemoryCalendarSuggestion>(j, "calendarSuggestions", memoryDetailResponseOwner);
    // No key is read for this member. Clearing it keeps an old value from surviving when an
    // existing object is decoded into again.
    memory.recordedAt = std::nullopt;
}

// Leaves out recordedAt, matching the reader, so that value is lost on a round trip. A type that
// was missing when read is written as "unknown".
void to_json(json::Json& j, const MemoryDetailResponse& memory)
{
    j = json::Json::object();
    json::put(j, "id", memory.id);
    json::put(j, "title", memory.title);
    json::put(j, "updatedAt", memory.updatedAt);
    json::put(j, "durationSeconds", memory.durationSeconds);
    json::put(j, "type", memory.type);
    json::put(j, "status", memory.status);
    json::put(j, "summary", memory.summary);
    json::put(j, "tags", memory.tags);
    json::put(j, "relatedTopics", memory.relatedTopics);
    json::put(j, "transcript", memory.transcript);
    json::put(j, "notes", memory.notes);
    json::put(j, "tasks", memory.tasks);
    json::put(j, "captureType", memory.captureType);
    json::put(j, "calendarEvent", memory.calendarEvent);
    json::put(j, "calendarSuggestions", memory.calendarSuggestions);
}

} // namespace keldra
