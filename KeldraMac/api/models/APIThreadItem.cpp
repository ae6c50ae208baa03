/*
 * Reads a Threads list entry from JSON and writes it back under the same keys, so defaults applied
 * while reading are written out as real values and a missing subject comes back as an empty
 * string.
 */
#include "APIThreadItem.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char threadItemOwner[] = "APIThreadItem";
} // namespace

void from_json(const json::Json& j, APIThreadItem& item)
{
    // Stops a non-object here, before any lookup by key.
    SafeDecode::requireObject(j);
    item.id = SafeDecode::required<QString>(j, "id", threadItemOwner);
    item.subject = SafeDecode::optional<QString>(j, "subject", threadItemOwner).value_or(QString());
    item.summary = SafeDecode::optional<QString>(j, "summary", threadItemOwner);
    item.memoryCount = SafeDecode::optional<qint64>(j, "memoryCount", threadItemOwner).value_or(0);
    item.ttsStatus = SafeDecode::optional<QString>(j, "ttsStatus", threadItemOwner).value_or(QStringLiteral("none"));
    item.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", threadItemOwner).value_or(false);
    // Stays optional, unlike the fields defaulted above: an unknown creation time remains empty
    // instead of getting an invented one.
    item.createdAt = SafeDecode::optional<Timestamp>(j, "createdAt", threadItemOwner);
}

void to_json(json::Json& j, const APIThreadItem& item)
{
    j = json::Json::object();
    json::put(j, "id", item.id);
    json::put(j, "subject", item.subject);
    json::put(j, "summary", item.summary);
    json::put(j, "memoryCount", item.memoryCount);
    json::put(j, "ttsStatus", item.ttsStatus);
    json::put(j, "isFavorite", item.isFavorite);
    json::put(j, "createdAt", item.createdAt);
}

} // namespace keldra
