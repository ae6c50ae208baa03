/*
 * Converts a list entry between JSON and MemoryItem. Reading goes member by member and ends at the
 * first one that fails; the type alone depends on another member. Writing starts from a fresh
 * object and leaves out the optionals that are unset.
 */
#include "MemoryItem.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, MemoryItem& item)
{
    item.id = json::required<QString>(j, "id");
    // Read before the type, which is chosen by it. An absent capture type compares unequal to the
    // text, so the type member is then required. With "text-note" that member is not looked at:
    // even "meeting" there gives textNote.
    item.captureType = json::optional<QString>(j, "captureType");
    // Text notes may come without a type; their capture type says what they are.
    item.type = item.captureType == QStringLiteral("text-note") ? MemoryType::textNote
                                                                 : json::required<MemoryType>(j, "type");
    item.title = json::required<QString>(j, "title");
    item.snippet = json::required<QString>(j, "snippet");
    item.updatedAt = json::required<Timestamp>(j, "updatedAt");
    item.durationSeconds = json::optional<qint64>(j, "durationSeconds");
    item.actionItemCount = json::optional<qint64>(j, "actionItemCount");
    item.highlightCount = json::optional<qint64>(j, "highlightCount");
    item.tags = json::optional<std::vector<QString>>(j, "tags");
    item.isRead = json::optional<bool>(j, "isRead").value_or(true);
    item.isFavorite = json::optional<bool>(j, "isFavorite").value_or(false);
    item.workspaceId = json::optional<QString>(j, "workspaceId");
    item.status = json::optional<QString>(j, "status");
}

void to_json(json::Json& j, const MemoryItem& item)
{
    j = json::Json::object();
    json::put(j, "id", item.id);
    // Written from the resolved value, so a text note that came without a type goes out with
    // "textNote".
    json::put(j, "type", item.type);
    json::put(j, "title", item.title);
    json::put(j, "snippet", item.snippet);
    json::put(j, "updatedAt", item.updatedAt);
    json::put(j, "durationSeconds", item.durationSeconds);
    json::put(j, "actionItemCount", item.actionItemCount);
    json::put(j, "highlightCount", item.highlightCount);
    json::put(j, "tags", item.tags);
    json::put(j, "isRead", item.isRead);
    json::put(j, "isFavorite", item.isFavorite);
    json::put(j, "workspaceId", item.workspaceId);
    json::put(j, "status", item.status);
    json::put(j, "captureType", item.captureType);
}

} // namespace keldra
