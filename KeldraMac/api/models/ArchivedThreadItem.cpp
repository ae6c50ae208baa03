/*
 * Decodes one row of archived threads. The object check comes first, then the required id, then
 * the members that have a fallback.
 */
#include "ArchivedThreadItem.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char archivedThreadItemOwner[] = "ArchivedThreadItem";
} // namespace

void from_json(const json::Json& j, ArchivedThreadItem& item)
{
    SafeDecode::requireObject(j);
    item.id = SafeDecode::required<QString>(j, "id", archivedThreadItemOwner);
    // Absent and unreadable members end up alike: an empty text here, 0 for the count, and no
    // value for deletedAt.
    item.subject = SafeDecode::optional<QString>(j, "subject", archivedThreadItemOwner).value_or(QString());
    item.summary = SafeDecode::optional<QString>(j, "summary", archivedThreadItemOwner).value_or(QString());
    item.messageCount = SafeDecode::optional<qint64>(j, "messageCount", archivedThreadItemOwner).value_or(0);
    item.deletedAt = SafeDecode::optional<Timestamp>(j, "deletedAt", archivedThreadItemOwner);
}

} // namespace keldra
